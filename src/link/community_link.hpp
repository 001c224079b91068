#pragma once

#include <string>
#include <vector>

namespace veltrane {

// Starts the browser program on the address, with the environment given, and returns without
// waiting. No shell is involved, so neither text can become part of a command line. Throws
// std::runtime_error, with GLib's message, when the program cannot be started.
void OpenCommunitySite(const std::string& browser_program_path,
                       const std::string& community_site_address,
                       const std::vector<std::string>& environment);

}  // namespace veltrane
