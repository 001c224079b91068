#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "screenshot.hpp"
#include "x_windows.hpp"

namespace veltrane::e2e {

// A Wayland compositor's socket, by its name in the session's runtime folder.
struct WaylandSocket {
  std::string name;
};

// The program to run for one that the build made: the same-named program of another build where
// VELTRANE_PROGRAMS_FROM names that build's folder of programs and it has one (the sanitizers'
// build runs under the plain build's tests), or the program itself.
std::string ProgramToRun(const std::string& executable);

// The built program, started on a display with its output captured to a file.
class ProgramUnderTest {
 public:
  ProgramUnderTest(const std::string& executable, const std::string& display,
                   const std::map<std::string, std::string>& extra_environment = {});
  // On a Wayland compositor alone, with no X display: the window is found through AT-SPI, and
  // neither X input nor WaitForWindow apply.
  ProgramUnderTest(const std::string& executable, const WaylandSocket& socket,
                   const std::map<std::string, std::string>& extra_environment = {});
  ~ProgramUnderTest();
  ProgramUnderTest(const ProgramUnderTest&) = delete;
  ProgramUnderTest& operator=(const ProgramUnderTest&) = delete;

  pid_t pid() const { return m_pid; }
  // Waits for the program's window, found by its UTF-8 title and its _NET_WM_PID, to be mapped
  // and drawn; returns its X id.
  std::string WaitForWindow(std::chrono::seconds timeout = std::chrono::seconds(30));
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
  bool Running();
  std::string Output() const;
  std::vector<pid_t> Descendants() const;
  // The program and every process below it.
  std::vector<pid_t> Tree() const;

  // Real X input relative to the window's client area. Each returns once the X server holds
  // the input; the program takes it in order, so a test waits on what the input brings about.
  void Click(int x, int y);
  // Keys 40 ms apart, as a quick typist's; fewer for a burst.
  void Type(const std::string& text, int milliseconds_apart = 40);
  void Key(const std::string& keys);
  Screenshot Shoot(const std::string& name) const;
  // Where a point of the window's client area lies on the screen.
  ScreenPosition OnScreen(int x, int y) const;
  // What a window manager sends when the user closes the window from its title bar.
  void CloseFromTitleBar();

 private:
  void Start(const std::string& executable, const std::vector<std::string>& environment);
  std::string Xdo(const std::string& arguments) const;

  std::string m_display;
  std::string m_window;
  std::string m_output_path;
  pid_t m_pid = -1;
  int m_exit_fd = -1;  // a pidfd
  std::optional<int> m_status;
};

}  // namespace veltrane::e2e
