#include "session_bus.hpp"

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "bus_calls.hpp"
#include "processes.hpp"

namespace veltrane::e2e {

SessionBus::SessionBus(const std::string& display,
                       const std::map<std::string, std::string>& environment)
    : m_runtime_directory(RunPath("runtime-" + std::to_string(std::rand()))) {
  // Services that the bus starts (the accessibility bus among them) take its environment: they
  // keep their sockets in a runtime folder of this bus's own and know the display.
  if (mkdir(m_runtime_directory.c_str(), 0700) != 0) {
    throw std::runtime_error("cannot make " + m_runtime_directory);
  }
  // Where the bus finds services that come and go with the session, as a desktop's user
  // manager puts them; it looks for the folder when it starts.
  std::filesystem::create_directories(ServiceDirectory());
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for dbus-daemon");
  // Never the user's own settings: dconf's service would write the test's into them.
  std::map<std::string, std::string> overrides{
      {"XDG_RUNTIME_DIR", m_runtime_directory},
      {"XDG_CONFIG_HOME", m_runtime_directory + "/config"}};
  if (!display.empty()) overrides["DISPLAY"] = display;
  for (const auto& [key, value] : environment) overrides[key] = value;
  m_pid = Spawn({"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=3"},
                EnvironmentWith(overrides, display.empty() ? std::vector<std::string>{"DISPLAY"}
                                                           : std::vector<std::string>{}),
                "/dev/null", report[1]);
  close(report[1]);
  m_address = FirstLineFrom(report[0], std::chrono::steady_clock::now() + std::chrono::seconds(20));
  close(report[0]);
  if (m_address.empty()) {
    StopProcess(m_pid);
    throw std::runtime_error("dbus-daemon gave no address");
  }
}

void SessionBus::CallAccessibilityLauncher(const char* interface, const char* method,
                                           GVariant* parameters, const char* failure) const {
  try {
    CallOnce(m_address, "org.a11y.Bus", "/org/a11y/bus", interface, method, parameters);
  } catch (const std::runtime_error& error) {
    throw std::runtime_error(std::string(failure) + ": " + error.what());
  }
}

void SessionBus::StartAccessibilityBus() const {
  // Asking for its address has the session bus start it.
  CallAccessibilityLauncher("org.a11y.Bus", "GetAddress", nullptr, "no accessibility bus");
}

bool SessionBus::HasAccessibilityStatus(const char* property) const {
  try {
    CallAccessibilityLauncher("org.freedesktop.DBus.Properties", "Get",
                              g_variant_new("(ss)", "org.a11y.Status", property),
                              "no such status");
    return true;
  } catch (const std::runtime_error&) {
    return false;
  }
}

void SessionBus::TurnOnScreenReaderMode() const {
  const auto turn_on = [this](const char* property) {
    CallAccessibilityLauncher(
        "org.freedesktop.DBus.Properties", "Set",
        g_variant_new("(ssv)", "org.a11y.Status", property, g_variant_new_boolean(TRUE)),
        "cannot turn screen-reader mode on");
  };
  turn_on("IsEnabled");
  // at-spi2-core 2.62 dropped ScreenReaderEnabled: its clients look for listeners on the
  // accessibility bus instead, and IsEnabled is what is left of the status.
  if (HasAccessibilityStatus("ScreenReaderEnabled")) turn_on("ScreenReaderEnabled");
}

SessionBus::~SessionBus() { StopProcess(m_pid); }

}  // namespace veltrane::e2e
