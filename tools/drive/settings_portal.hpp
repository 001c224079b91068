#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "session_bus.hpp"

struct _GDBusConnection;
struct _GMainLoop;

namespace veltrane::e2e {

// The desktop's settings portal (org.freedesktop.portal.Settings on the session bus), as
// xdg-desktop-portal serves it on a GNOME desktop, with one setting: the text scaling factor of
// org.gnome.desktop.interface. GTK on Wayland reads its settings there, and from GTK 4.21 on
// only there. Serves from a thread of its own until destroyed.
class SettingsPortal {
 public:
  // Returns once the portal owns its name on the bus and the bus lists it among the services it
  // can start, as it lists xdg-desktop-portal (GTK looks there first); throws if it cannot.
  SettingsPortal(const SessionBus& bus, double text_scaling_factor);
  ~SettingsPortal();
  SettingsPortal(const SettingsPortal&) = delete;
  SettingsPortal& operator=(const SettingsPortal&) = delete;

  // A change while programs run, as GNOME Settings makes it: the portal says so to every client.
  void SetTextScalingFactor(double factor);
  double text_scaling_factor() const;

 private:
  void Serve(const std::string& address);
  bool Listed() const;

  mutable std::mutex m_mutex;
  std::condition_variable m_ready_changed;
  bool m_ready = false;
  std::string m_failure;
  double m_factor;
  std::string m_service_file;
  _GDBusConnection* m_connection = nullptr;
  _GMainLoop* m_loop = nullptr;
  std::thread m_thread;
};

}  // namespace veltrane::e2e
