#pragma once

#include "app/settings.hpp"

namespace veltrane {

// Creates the window, starts the start page, shows the window and runs the event loop until the
// program ends. Reads no command line.
int RunProgram(const Settings& settings, const char* application_id);

}  // namespace veltrane
