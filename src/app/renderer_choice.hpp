#pragma once

#include <string>
#include <vector>

namespace veltrane {

// Has GTK draw the window with its cairo renderer unless the user chose a renderer: for this
// small window it draws as well as the GL one and keeps a GL stack out of the process (about
// 60 MB on the benchmark). Call first thing in main: once threads exist, changing the
// environment races any getenv in them.
//
// Returns the environment as the program found it, for the programs it starts, so that a
// browser opened from the link does not inherit the choice.
std::vector<std::string> PreferCairoRenderer();

// The environment as it stands now, as NAME=VALUE entries.
std::vector<std::string> CurrentEnvironment();

}  // namespace veltrane
