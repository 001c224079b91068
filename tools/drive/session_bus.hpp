#pragma once

#include <sys/types.h>

#include <map>
#include <string>

struct _GVariant;

namespace veltrane::e2e {

// A D-Bus session bus of its own for the X display ("" for a session with none), as a desktop
// session has, with a runtime folder (XDG_RUNTIME_DIR) of its own; stopped on destruction. The
// services that it starts take its environment: a folder of settings of their own
// (XDG_CONFIG_HOME, where dconf keeps the desktop's settings), or what `environment` gives.
class SessionBus {
 public:
  explicit SessionBus(const std::string& display,
                      const std::map<std::string, std::string>& environment = {});
  ~SessionBus();
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;
  const std::string& address() const { return m_address; }
  const std::string& runtime_directory() const { return m_runtime_directory; }
  // The folder of D-Bus service files that this bus reads for its session ($XDG_RUNTIME_DIR/
  // dbus-1/services), and reads again when told to reload its configuration.
  std::string ServiceDirectory() const { return m_runtime_directory + "/dbus-1/services"; }
  // Starts the accessibility bus now, as a desktop session does at login
  // (at-spi-dbus-bus.desktop, in the autostart's first phase). Without this, the session bus
  // starts it when the first GTK window asks for it, and that window waits. Throws if it cannot.
  void StartAccessibilityBus() const;
  // Tells every client, through the accessibility bus's status, that a screen reader runs, as
  // the desktop's accessibility settings do. Throws if it cannot.
  void TurnOnScreenReaderMode() const;
  // What a program on this bus needs in its environment.
  std::map<std::string, std::string> Environment() const {
    return {{"DBUS_SESSION_BUS_ADDRESS", m_address}, {"XDG_RUNTIME_DIR", m_runtime_directory}};
  }

 private:
  // Whether the accessibility bus's status has the property (it varies with at-spi2-core).
  bool HasAccessibilityStatus(const char* property) const;
  // A call to the accessibility bus's launcher on the session bus; takes a floating
  // `parameters`. Throws with `failure` and D-Bus's reason.
  void CallAccessibilityLauncher(const char* interface, const char* method,
                                 _GVariant* parameters, const char* failure) const;

  std::string m_runtime_directory;
  pid_t m_pid = -1;
  std::string m_address;
};

}  // namespace veltrane::e2e
