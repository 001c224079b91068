#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "screenshot.hpp"
#include "session_bus.hpp"

namespace veltrane::e2e {

// A phone's session of the test's own, as Debian's Phosh gives one, but headless: phoc on
// wlroots' headless backend with one output of 720 × 1440 at scale 2 (360 × 720 logical pixels),
// phosh unlocked, squeekboard as the on-screen keyboard, and a virtual pointer whose taps stand
// for a finger's. A home, runtime folder, session bus and Wayland display of its own. Stopped on
// destruction.
class PhoshSession {
 public:
  // Needs the process's own namespaces (EnterPrivateNamespaces) and no thread yet: covers /run
  // and /tmp, keeping the folders in `kept`. `environment` is the login's own (its locale).
  // Returns once phosh and squeekboard are on the bus; throws with the logs if not.
  PhoshSession(const std::vector<std::string>& kept,
               const std::map<std::string, std::string>& environment = {});
  ~PhoshSession();
  PhoshSession(const PhoshSession&) = delete;
  PhoshSession& operator=(const PhoshSession&) = delete;

  const SessionBus& bus() const { return *m_bus; }
  // phosh's process, whose accessible tree is the shell's: its panels and its app grid.
  pid_t shell() const { return m_phosh; }
  const std::string& home() const { return m_home; }
  // Where the session looks for programs first.
  const std::string& program_folder() const { return m_program_folder; }
  std::string ApplicationsFolder() const { return m_home + "/.local/share/applications"; }
  std::map<std::string, std::string> Environment() const;
  // The logs of phoc, phosh and squeekboard.
  std::string Log() const;

  // The screen's size in logical pixels, as it is turned now.
  int width() const { return m_width; }
  int height() const { return m_height; }
  // Turns the screen (wlr-randr's transform: "normal", "90"); returns once phosh has seen it.
  void Turn(const std::string& transform);
  // A tap at the point, in logical pixels of the screen as it is turned. Returns once phoc has
  // taken it; throws if it does not.
  void Tap(int x, int y);
  // The pointer moved there, with no press: out of the way of a screenshot.
  void MoveTo(int x, int y);
  // The whole screen in device pixels (two a logical pixel), through wlr-screencopy.
  Screenshot Shoot(const std::string& name) const;
  // What squeekboard has written so far: among it, each layout that it loads.
  std::string KeyboardLog() const;
  // Whether squeekboard shows ("Visible" of sm.puri.OSK0).
  bool KeyboardVisible() const;
  // A desktop setting, through dconf. The value in GVariant's text form.
  void Set(const std::string& schema, const std::string& key, const std::string& value) const;

 private:
  void StartCompositor();
  void StartPointer();
  void StartShellAndKeyboard();
  void Pointer(const std::string& verb, int x, int y);

  std::map<std::string, std::string> m_login_environment;
  std::string m_home;
  std::string m_program_folder;
  std::string m_phoc_log, m_phosh_log, m_keyboard_log, m_pointer_log;
  std::unique_ptr<SessionBus> m_bus;
  std::string m_wayland_socket;
  int m_width = 360, m_height = 720;
  pid_t m_phoc = -1, m_pointer = -1, m_phosh = -1, m_keyboard = -1;
  int m_pointer_input = -1;
  int m_answers = 0;  // "ok" lines of the pointer's so far
};

}  // namespace veltrane::e2e
