/*
 * Starts a built program as a child process on an X display or a Wayland socket, drives it with
 * xdotool and an X client message, and reads back its output, exit status, screenshots and process
 * tree. Both constructors prepare an environment and hand it to Start, which fills in the pid, the
 * output path and the pidfd. On X, WaitForWindow must succeed first: clicks, screenshots, screen
 * positions and closing all use the window id that it stores. The exit status is collected only in
 * WaitForExit, which Running also goes through, and the destructor relies on it to know whether
 * there is still a process to kill.
 */
#include "program_under_test.hpp"

#include <X11/Xlib.h>
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "processes.hpp"
#include "x_windows.hpp"

namespace veltrane::e2e {

// Only the file name is carried over: with the variable set to /plain/bin, /asan/bin/app becomes
// /plain/bin/app if that exists, and stays /asan/bin/app if not.
std::string ProgramToRun(const std::string& executable) {
  const char* folder = std::getenv("VELTRANE_PROGRAMS_FROM");
  if (folder == nullptr || *folder == '\0') return executable;
  const auto other = std::filesystem::path(folder) / std::filesystem::path(executable).filename();
  return std::filesystem::exists(other) ? other.string() : executable;
}

ProgramUnderTest::ProgramUnderTest(const std::string& executable, const std::string& display,
                                   const std::map<std::string, std::string>& extra_environment)
    : m_display(display) {
  auto environment = extra_environment;
  // Set after the copy, so the display and the backend win over entries of the same name in
  // `extra_environment`.
  environment["DISPLAY"] = display;
  environment["GDK_BACKEND"] = "x11";
  Start(executable, EnvironmentWith(environment));
}

ProgramUnderTest::ProgramUnderTest(const std::string& executable, const WaylandSocket& socket,
                                   const std::map<std::string, std::string>& extra_environment) {
  auto environment = extra_environment;
  environment["WAYLAND_DISPLAY"] = socket.name;
  environment["GDK_BACKEND"] = "wayland";
  Start(executable, EnvironmentWith(environment, {"DISPLAY"}));
}

void ProgramUnderTest::Start(const std::string& executable,
                             const std::vector<std::string>& environment) {
  m_output_path = RunPath("output-" + std::to_string(std::rand()));
  m_pid = Spawn({ProgramToRun(executable)}, environment, m_output_path);
  // Readable once the program has ended, so that a wait for its end needs no polling.
  m_exit_fd = static_cast<int>(syscall(SYS_pidfd_open, m_pid, 0));
}

// A status already collected means that the child has been reaped and its pid may belong to
// another process by now, so nothing is signalled then.
ProgramUnderTest::~ProgramUnderTest() {
  if (!m_status && m_pid > 0) {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
  if (m_exit_fd >= 0) close(m_exit_fd);
  std::remove(m_output_path.c_str());
}

// The timeout applies to each of the two waits separately, so a call can take up to twice as long.
// Once found, the window's id is returned at once on later calls.
std::string ProgramUnderTest::WaitForWindow(std::chrono::seconds timeout) {
  if (!m_window.empty()) return m_window;
  std::string window;
  const bool mapped = PollUntil(
      [&] {
        window = MappedWindowOf(m_display, m_pid, "无限回拨");
        // An exit ends the wait early; `window` is then still empty, which the check below tells
        // apart from success.
        return !window.empty() || !Running();
      },
      timeout);
  if (!mapped || window.empty()) {
    throw std::runtime_error("the window did not appear; output: " + Output());
  }
  // Stored before the next wait, because Shoot takes the window from this member.
  m_window = window;
  // Nobody clicks before the first frame is drawn: until then the window is black.
  PollUntil(
      [&] {
        if (!Running()) return true;
        const Rgb corner = Shoot("first-frame").At(1, 1);
        return corner.red + corner.green + corner.blue > 0;
      },
      timeout);
  if (!Running()) {
    throw std::runtime_error("the program ended before its first frame was drawn, with status " +
                             std::to_string(m_status.value_or(-1)) + "; output: " + Output());
  }
  return m_window;
}

std::optional<int> ProgramUnderTest::WaitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!m_status) {
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      // An exit code is kept as it is and a signal is added to 128, as shells do: exit(3) gives 3,
      // SIGKILL (9) gives 137.
      m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Looked at only after waitpid, so a timeout of 0 still makes one check, which is what Running
    // needs.
    if (left.count() <= 0) break;
    // Without pidfds (a kernel before 5.3), a look every 20 ms.
    pollfd ended{m_exit_fd, POLLIN, 0};
    // With no descriptor, poll watches nothing and serves as a sleep. Either way the loop goes
    // back to waitpid, which alone decides whether the program has ended.
    poll(m_exit_fd >= 0 ? &ended : nullptr, m_exit_fd >= 0 ? 1 : 0,
         m_exit_fd >= 0 ? static_cast<int>(left.count()) : 20);
  }
  return m_status;
}

bool ProgramUnderTest::Running() { return !WaitForExit(std::chrono::milliseconds(0)); }

std::string ProgramUnderTest::Output() const { return ReadWholeFile(m_output_path); }

// Walks down from the program, reading /proc once for each process found. The result is a snapshot
// without the program itself, and a process whose parent has already exited is missed, since the
// kernel has given it another parent.
std::vector<pid_t> ProgramUnderTest::Descendants() const {
  std::vector<pid_t> all;
  std::vector<pid_t> frontier{m_pid};
  while (!frontier.empty()) {
    const pid_t parent = frontier.back();
    frontier.pop_back();
    DIR* proc = opendir("/proc");
    for (dirent* entry = readdir(proc); entry != nullptr; entry = readdir(proc)) {
      // Names that are not numbers, such as "self", give 0 and are passed over.
      const pid_t pid = std::atoi(entry->d_name);
      if (pid > 0 && ParentOf(pid) == parent) {
        all.push_back(pid);
        frontier.push_back(pid);
      }
    }
    closedir(proc);
  }
  return all;
}

std::vector<pid_t> ProgramUnderTest::Tree() const {
  std::vector<pid_t> pids = Descendants();
  pids.push_back(m_pid);
  return pids;
}

std::string ProgramUnderTest::Xdo(const std::string& arguments) const {
  return RunCommand("DISPLAY=" + m_display + " xdotool " + arguments + " 2>&1");
}

// Move and press go in one xdotool run, with the coordinates counted from the window's corner.
void ProgramUnderTest::Click(int x, int y) {
  Xdo("mousemove --window " + m_window + " " + std::to_string(x) + " " + std::to_string(y) +
      " click 1");
}

ScreenPosition ProgramUnderTest::OnScreen(int x, int y) const {
  const ScreenPosition corner = ScreenPositionOf(m_display, std::stoul(m_window));
  return {corner.x + x, corner.y + y};
}

void ProgramUnderTest::Type(const std::string& text, int milliseconds_apart) {
  // The "--" keeps a text that begins with a dash from being read as an option.
  Xdo("type --delay " + std::to_string(milliseconds_apart) + " -- '" + text + "'");
}

void ProgramUnderTest::Key(const std::string& keys) { Xdo("key --delay 60 " + keys); }

// Asks the program to close rather than destroying its window, so its own close handling runs.
// Returns without waiting for that; WaitForExit tells when the program has ended.
void ProgramUnderTest::CloseFromTitleBar() {
  Display* x = XOpenDisplay(m_display.c_str());
  if (x == nullptr) throw std::runtime_error("cannot open " + m_display);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = std::stoul(m_window);
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask, the X server delivers the event to the client that created the
  // window.
  XSendEvent(x, event.xclient.window, False, NoEventMask, &event);
  XFlush(x);
  XCloseDisplay(x);
}

Screenshot ProgramUnderTest::Shoot(const std::string& name) const {
  return Screenshot(m_display, m_window, RunPath(name + ".png"));
}

}  // namespace veltrane::e2e
