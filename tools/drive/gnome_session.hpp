#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "screenshot.hpp"
#include "session_bus.hpp"

struct _GDBusConnection;
struct _GVariant;

namespace veltrane::e2e {

// Whether the session runs X11 programs, as GNOME does through Xwayland.
enum class X11Programs { kNone, kXwayland };

// Whether the session's first shell is kept, or stopped once up and started again, as one stuck
// at its start is: to prove that the session still holds together after that.
enum class FirstShell { kKept, kStartedAgain };

// A GNOME Shell session of the test's own, as a user's login has one, but headless: a virtual
// monitor of 1280 × 800 at scale 1, a home and settings (dconf) of its own, a session bus, a
// system bus with no services (so no logind, accounts or network manager), and Xwayland where
// asked. The shell runs in its unsafe mode, which lets the test ask it what it shows (Eval) and
// photograph it. Stopped on destruction.
class GnomeSession {
 public:
  // Needs the process's own namespaces (EnterPrivateNamespaces) and no thread yet: covers /run
  // and /tmp, keeping the folders in `kept`. Returns once the shell answers with its overview
  // hidden, and Xwayland takes clients; throws with the shell's log if not. `environment` is
  // the login's own (its locale, say), which the shell and every program of the session have.
  GnomeSession(X11Programs x11, const std::vector<std::string>& kept,
               const std::map<std::string, std::string>& environment = {},
               FirstShell first_shell = FirstShell::kKept);
  ~GnomeSession();
  GnomeSession(const GnomeSession&) = delete;
  GnomeSession& operator=(const GnomeSession&) = delete;

  const SessionBus& bus() const { return *m_bus; }
  // The X display of Xwayland, "" without it.
  const std::string& display() const { return m_display; }
  // Where the session looks for programs first: a program named there is started by name, as
  // an installed one is.
  const std::string& program_folder() const { return m_program_folder; }
  // Where the session's desktop entries of the user's own go ($XDG_DATA_HOME/applications).
  std::string ApplicationsFolder() const { return m_home + "/.local/share/applications"; }
  const std::string& home() const { return m_home; }
  // What a program of the session has in its environment.
  std::map<std::string, std::string> Environment() const;
  // The shell's log so far.
  std::string Log() const;

  // What the script evaluates to in the shell, as JSON; throws with its error if it threw. The
  // bound is generous: a shell on a loaded machine has taken more than 20 s to answer.
  std::string Eval(const std::string& script, int timeout_ms = 60000) const;
  // The whole monitor, through the shell's screenshot API.
  Screenshot Shoot(const std::string& name) const;
  // A desktop setting, as GNOME Settings sets it: through dconf, which tells every program of
  // the session. The value in GVariant's text form ("1.5", "'prefer-dark'"). Throws if refused.
  void Set(const std::string& schema, const std::string& key, const std::string& value) const;
  // GNOME's settings daemon for X11 programs (gsd-xsettings), as gnome-session starts it with
  // the session. Returns once it publishes the settings on the display; throws if it does not.
  void StartXSettings();
  // Makes the remote desktop's keyboard, if not yet made, and returns once the shell takes its
  // keys: it holds Shift until the shell sees it held.
  void ConnectKeyboard();
  // A key pressed and let go on the keyboard, by its keysym, through mutter's remote desktop
  // API: what the focused window gets, whatever its kind.
  void PressKey(unsigned keysym, bool with_shift = false);
  // Printable ASCII, typed key by key.
  void Type(const std::string& text);
  // The pointer moved to the point of the monitor and its first button clicked there, through
  // the same API. Throws if the pointer cannot be brought there.
  void Click(int x, int y);

 private:
  void StartSystemBus();
  void StartShell(X11Programs x11);
  void StopShellAndItsXwayland();
  void CallRemoteDesktop(const char* method, _GVariant* parameters);

  FirstShell m_first_shell;
  std::map<std::string, std::string> m_login_environment;
  std::string m_home;
  std::string m_program_folder;
  std::string m_log_path;
  std::string m_wayland_socket;
  std::string m_display;
  std::string m_xauthority;
  pid_t m_system_bus = -1;
  std::unique_ptr<SessionBus> m_bus;
  pid_t m_shell = -1;
  bool m_up = false;  // the shell's start is over
  pid_t m_xsettings = -1;
  std::unique_ptr<_GDBusConnection, void (*)(void*)> m_remote{nullptr, nullptr};
  std::string m_remote_session;
};

}  // namespace veltrane::e2e
