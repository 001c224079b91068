#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "session_bus.hpp"

struct _GDBusConnection;
struct _GMainLoop;
struct _GVariant;

namespace veltrane::e2e {

// The desktop's settings portal (org.freedesktop.portal.Settings on the session bus), as
// xdg-desktop-portal serves it on a GNOME desktop, with the settings that the tests change: the
// text scaling factor of org.gnome.desktop.interface, and once set, org.freedesktop.appearance's
// color-scheme and contrast and the title bar's button layout. GTK on Wayland reads its settings there, and from GTK 4.21
// on only there. Serves from a thread of its own until destroyed.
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
  // Dark Style: 1 for prefer-dark, 0 for the default.
  void SetColorScheme(unsigned scheme);
  // High Contrast: 1 for higher, 0 for none.
  void SetContrast(unsigned contrast);
  // The title bar's buttons, org.gnome.desktop.wm.preferences button-layout.
  void SetButtonLayout(const std::string& layout);

 private:
  using Key = std::pair<std::string, std::string>;  // namespace, key
  void Set(const Key& key, _GVariant* value);
  void Serve(const std::string& address);
  bool Listed() const;
  // The settings of the namespaces that the patterns take in, as ReadAll gives them.
  _GVariant* ReadAll(_GVariant* patterns) const;
  // A new reference to the setting, or null where there is none.
  _GVariant* ReadOne(const Key& key) const;

  mutable std::mutex m_mutex;
  std::condition_variable m_ready_changed;
  bool m_ready = false;
  std::string m_failure;
  std::map<Key, _GVariant*> m_settings;  // each held
  std::string m_service_file;
  _GDBusConnection* m_connection = nullptr;
  _GMainLoop* m_loop = nullptr;
  std::thread m_thread;
};

}  // namespace veltrane::e2e
