/*
 * Builds the environment and folders of a desktop session kept under one home, and changes
 * settings inside that session. MakeSessionHome creates folders at the places that
 * SessionHomeEnvironment names, so both need the same home. SetDesktopSetting runs gsettings with
 * the map it is given, which has to lead to the session's bus for running programs to hear of the
 * change.
 */
#include "session_home.hpp"

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "processes.hpp"

namespace veltrane::e2e {

std::map<std::string, std::string> SessionHomeEnvironment(const std::string& home,
                                                          const std::string& program_folder,
                                                          const std::string& current_desktop,
                                                          const std::string& session_desktop,
                                                          const std::string& wayland_socket) {
  // The XDG folders are spelled out although they equal the defaults under HOME, since an
  // inherited XDG value would win over HOME.
  return {{"HOME", home},
          {"XDG_CONFIG_HOME", home + "/.config"},
          {"XDG_DATA_HOME", home + "/.local/share"},
          {"XDG_CACHE_HOME", home + "/.cache"},
          {"XDG_STATE_HOME", home + "/.local/state"},
          {"XDG_CURRENT_DESKTOP", current_desktop},
          {"XDG_SESSION_DESKTOP", session_desktop},
          {"DESKTOP_SESSION", session_desktop},
          {"XDG_SESSION_TYPE", "wayland"},
          {"WAYLAND_DISPLAY", wayland_socket},
          {"PATH", program_folder + ":/usr/local/bin:/usr/bin:/bin"}};
}

void MakeSessionHome(const std::string& home) {
  for (const char* folder :
       {"/.config", "/.local/share/applications", "/.local/bin", "/.cache", "/.local/state"}) {
    // Makes missing parents too, and leaves folders that exist as they are.
    std::filesystem::create_directories(home + folder);
  }
}

std::map<std::string, std::string> WithoutBusOrDisplay(
    std::map<std::string, std::string> environment) {
  // The map is a copy, so the caller's keeps these names; erasing an absent one does nothing.
  for (const char* name :
       {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "WAYLAND_DISPLAY", "DISPLAY"}) {
    environment.erase(name);
  }
  return environment;
}

void SetDesktopSetting(const std::map<std::string, std::string>& environment,
                       const std::string& schema, const std::string& key,
                       const std::string& value) {
  const std::string log = RunPath("gsettings.log");
  // Any result but 0 throws, with the log's text in the message.
  if (RunToEnd({"/usr/bin/gsettings", "set", schema, key, value}, EnvironmentWith(environment), log,
               std::chrono::seconds(20)) != 0) {
    throw std::runtime_error("gsettings set " + schema + " " + key + " " + value + ": " +
                             ReadWholeFile(log));
  }
}

}  // namespace veltrane::e2e
