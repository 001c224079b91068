#pragma once

#include <string>

namespace veltrane {

// What the window and the guard module in each web process share.

// The module's file, and the folder it is installed in.
inline constexpr const char* kGuardModuleFile = "libveltrane-strip-guard.so";
std::string GuardModuleDirectory();

// What each web process is given at its start: the service's base address, the mark of the
// program's own loads, and where the last press's load is (empty before any press).
inline constexpr const char* kGuardModuleData = "(sss)";
// Told to the page before its reply is shown again.
inline constexpr const char* kShownAgainMessage = "veltrane.shown-again";
// Asks the page for its text as it reads on screen; the reply carries it as a string ("s"),
// already cut to a little over kLongestReadText characters.
inline constexpr const char* kReadTextMessage = "veltrane.read-text";
inline constexpr unsigned kLongestReadText = 500;

}  // namespace veltrane
