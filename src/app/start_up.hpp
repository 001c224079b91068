#pragma once

#include <string>
#include <vector>

#include "app/settings.hpp"

namespace veltrane {

class Form1;

// The load event first, so that the start page is on its way before the window is first shown.
void LoadAndShow(Form1& window);

// Creates the window, starts the start page, shows the window and runs the event loop until the
// program ends. Reads no command line. Programs started from the window get the environment
// given.
int RunProgram(const Settings& settings, std::vector<std::string> environment_for_children);

}  // namespace veltrane
