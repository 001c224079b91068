#pragma once

#include <map>
#include <string>

namespace veltrane::e2e {

// What every program of a desktop session of the test's own has in its environment: the home
// and XDG folders under `home`, the desktop's names, and `program_folder` first on the path.
std::map<std::string, std::string> SessionHomeEnvironment(const std::string& home,
                                                          const std::string& program_folder,
                                                          const std::string& current_desktop,
                                                          const std::string& session_desktop,
                                                          const std::string& wayland_socket);

// The folders that a fresh login's home has, made under `home`.
void MakeSessionHome(const std::string& home);

// The session's environment less what names a bus or a display of its own, for the session bus
// that the session starts first.
std::map<std::string, std::string> WithoutBusOrDisplay(
    std::map<std::string, std::string> environment);

// A desktop setting, as the desktop's own settings set it: through dconf, which tells every
// program of the session. The value in GVariant's text form. Throws if refused.
void SetDesktopSetting(const std::map<std::string, std::string>& environment,
                       const std::string& schema, const std::string& key, const std::string& value);

}  // namespace veltrane::e2e
