#pragma once

#include <optional>
#include <string>

namespace veltrane {

// A folder given relative to the program's own, as the build tree and the package both lay it
// out; nothing if the program cannot find itself.
std::optional<std::string> FolderBesideProgram(const char* relative);

}  // namespace veltrane
