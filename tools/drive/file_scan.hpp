#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace veltrane::e2e {

// Regular files below the roots, changed at or after the time, that contain any needle. Stays on
// each root's filesystem; a file that cannot be read counts as no match.
std::vector<std::string> FilesContaining(const std::vector<std::string>& roots,
                                         const std::vector<std::string>& needles,
                                         std::chrono::system_clock::time_point changed_since);

}  // namespace veltrane::e2e
