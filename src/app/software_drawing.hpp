#pragma once

#include <string>
#include <vector>

namespace veltrane {

// Has the window and the strip drawn in software, each setting only where the user has not
// chosen otherwise. For this small window software draws as well as a GPU does, and it keeps
// the GL stack out of start-up: GTK's cairo renderer (about 60 MB less on the benchmark), no GL
// probe when GDK opens the display, and no DMA-BUF probe in WebKit, which has nothing to
// composite on a GPU anyway (see the strip's settings, which also keep out the one kind of page
// that made WebKit composite regardless). Call first thing in main: once threads exist,
// changing the environment races any getenv in them.
//
// Returns the environment as the program found it, for the programs it starts, so that a
// browser opened from the link does not inherit the choice.
std::vector<std::string> PreferSoftwareDrawing();

// The environment as it stands now, as NAME=VALUE entries.
std::vector<std::string> CurrentEnvironment();

}  // namespace veltrane
