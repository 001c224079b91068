#pragma once

#include <string>

namespace veltrane {

// What the window and the guard module in each web process share.

// The module's file, and the folder it is installed in.
inline constexpr const char* kGuardModuleFile = "libveltrane-strip-guard.so";
std::string GuardModuleDirectory();

// What each web process is given at its start: the service's base address and the mark of the
// program's own loads.
inline constexpr const char* kGuardModuleData = "(ss)";
// Told to the page before its reply is shown again.
inline constexpr const char* kShownAgainMessage = "veltrane.shown-again";

}  // namespace veltrane
