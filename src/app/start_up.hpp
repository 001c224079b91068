#pragma once

#include "app/settings.hpp"

namespace veltrane {

class Form1;

// The load event first, so that the start page is on its way before the window is first shown.
void LoadAndShow(Form1& window);

// Creates the window, starts the start page, shows the window and runs the event loop until the
// program ends. Reads no command line.
int RunProgram(const Settings& settings);

}  // namespace veltrane
