#include "desktop_driver.hpp"

#include <X11/Xlib.h>
#include <dirent.h>
#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace veltrane::e2e {

namespace {

std::string TempPath(const std::string& stem) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir ? dir : "/tmp") + "/veltrane-e2e-" + std::to_string(getpid()) + "-" +
         stem;
}

// `pass_fd`, when given, reaches the child as its descriptor 3.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const std::string& output_path, int pass_fd = -1) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  if (pass_fd >= 0) posix_spawn_file_actions_adddup2(&actions, pass_fd, 3);
  std::vector<char*> args, env;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& e : environment) env.push_back(const_cast<char*>(e.c_str()));
  env.push_back(nullptr);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("cannot start " + argv[0]);
  return pid;
}

std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& overrides) {
  std::map<std::string, std::string> all;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const auto equals = entry.find('=');
    if (equals != std::string::npos) all[entry.substr(0, equals)] = entry.substr(equals + 1);
  }
  all.erase("WAYLAND_DISPLAY");
  for (const auto& [key, value] : overrides) all[key] = value;
  std::vector<std::string> environment;
  for (const auto& [key, value] : all) environment.push_back(key + "=" + value);
  return environment;
}

// The fields of /proc/PID/stat after the process name, from the state on; empty once the
// process is gone.
std::string StatAfterName(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return "";
  const auto close = line.rfind(')');
  if (close == std::string::npos || line.size() <= close + 2) return "";
  return line.substr(close + 2);
}

pid_t ParentOf(pid_t pid) {
  std::istringstream rest(StatAfterName(pid));
  char state;
  pid_t parent = -1;
  rest >> state >> parent;
  return parent;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

std::string RunCommand(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  std::array<char, 4096> buffer;
  while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) output += buffer.data();
  pclose(pipe);
  while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) output.pop_back();
  return output;
}

bool PollUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
               std::chrono::milliseconds interval) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(interval);
  }
  return true;
}

VirtualDisplay::VirtualDisplay() : m_log_path(TempPath("xvfb-" + std::to_string(std::rand()))) {
  // The server picks a free number itself and reports it once it listens. Numbers chosen here
  // raced other test processes: a probe could reach another process's server, which then went
  // away under our program.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for Xvfb");
  m_pid = Spawn({"/usr/bin/Xvfb", "-displayfd", "3", "-noreset", "-screen", "0", "640x400x24",
                 "-nolisten", "tcp"},
                EnvironmentWith({}), m_log_path, report[1]);
  close(report[1]);
  std::string number;
  pollfd readable{report[0], POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    if (poll(&readable, 1, 100) <= 0) continue;
    char chunk[16];
    const ssize_t got = read(report[0], chunk, sizeof chunk);
    if (got <= 0) break;
    number.append(chunk, static_cast<std::size_t>(got));
  }
  close(report[0]);
  if (number.find('\n') != std::string::npos) {
    m_name = ":" + number.substr(0, number.find('\n'));
    // A connection held for the display's whole life: the program under test is then never
    // the one that finds the server still starting up or resetting after its last client.
    PollUntil([this] { return (m_keeper = XOpenDisplay(m_name.c_str())) != nullptr; },
              std::chrono::duration_cast<std::chrono::milliseconds>(
                  deadline - std::chrono::steady_clock::now()));
  }
  if (m_keeper == nullptr) {
    const std::string log = ReadWholeFile(m_log_path);
    Stop();
    throw std::runtime_error("Xvfb did not take a connection on '" + m_name + "': " + log);
  }
}

VirtualDisplay::~VirtualDisplay() { Stop(); }

void VirtualDisplay::Stop() {
  if (m_keeper != nullptr) XCloseDisplay(m_keeper);
  m_keeper = nullptr;
  if (m_pid > 0) {
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
  }
  m_pid = -1;
  std::remove(m_log_path.c_str());
}

Screenshot::Screenshot(const std::string& display, const std::string& window,
                       const std::string& png_path) {
  RunCommand("DISPLAY=" + display + " import -window " + window + " " + png_path);
  GError* error = nullptr;
  const std::unique_ptr<GdkPixbuf, decltype(&g_object_unref)> owned(
      gdk_pixbuf_new_from_file(png_path.c_str(), &error), &g_object_unref);
  GdkPixbuf* pixbuf = owned.get();
  if (pixbuf == nullptr) {
    const std::string message = error ? error->message : "no screenshot";
    if (error) g_error_free(error);
    throw std::runtime_error(message);
  }
  m_width = gdk_pixbuf_get_width(pixbuf);
  m_height = gdk_pixbuf_get_height(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  m_rgb.resize(static_cast<std::size_t>(m_width) * m_height * 3);
  for (int y = 0; y < m_height; ++y) {
    for (int x = 0; x < m_width; ++x) {
      for (int k = 0; k < 3; ++k) {
        m_rgb[(static_cast<std::size_t>(y) * m_width + x) * 3 + k] =
            pixels[y * stride + x * channels + k];
      }
    }
  }
}

Rgb RgbFromHex(const std::string& hex) {
  const auto channel = [&hex](int at) { return std::stoi(hex.substr(at, 2), nullptr, 16); };
  return {channel(1), channel(3), channel(5)};
}

Rgb Screenshot::At(int x, int y) const {
  const std::size_t at = (static_cast<std::size_t>(y) * m_width + x) * 3;
  return {m_rgb[at], m_rgb[at + 1], m_rgb[at + 2]};
}

int Screenshot::Count(int x0, int y0, int x1, int y1, Rgb colour, int tolerance) const {
  int count = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const Rgb p = At(x, y);
      if (std::abs(p.red - colour.red) <= tolerance &&
          std::abs(p.green - colour.green) <= tolerance &&
          std::abs(p.blue - colour.blue) <= tolerance) {
        ++count;
      }
    }
  }
  return count;
}

ProgramUnderTest::ProgramUnderTest(const std::string& executable, const std::string& display,
                                   const std::map<std::string, std::string>& extra_environment)
    : m_display(display), m_output_path(TempPath("output-" + std::to_string(std::rand()))) {
  auto environment = extra_environment;
  environment["DISPLAY"] = display;
  environment["GDK_BACKEND"] = "x11";
  m_pid = Spawn({executable}, EnvironmentWith(environment), m_output_path);
}

ProgramUnderTest::~ProgramUnderTest() {
  if (!m_status && m_pid > 0) {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
  std::remove(m_output_path.c_str());
}

std::string ProgramUnderTest::WaitForWindow(std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    m_window = RunCommand("DISPLAY=" + m_display +
                          " xdotool search --onlyvisible --name '无限回拨' 2>/dev/null | head -1");
    if (!m_window.empty()) {
      // Let the first frame be drawn before anyone clicks.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      return m_window;
    }
    if (!Running()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  throw std::runtime_error("the window did not appear; output: " + Output());
}

std::optional<int> ProgramUnderTest::WaitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!m_status) {
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return m_status;
}

bool ProgramUnderTest::Running() { return !WaitForExit(std::chrono::milliseconds(0)); }

std::string ProgramUnderTest::Output() const { return ReadWholeFile(m_output_path); }

std::vector<pid_t> ProgramUnderTest::Descendants() const {
  std::vector<pid_t> all;
  std::vector<pid_t> frontier{m_pid};
  while (!frontier.empty()) {
    const pid_t parent = frontier.back();
    frontier.pop_back();
    DIR* proc = opendir("/proc");
    for (dirent* entry = readdir(proc); entry != nullptr; entry = readdir(proc)) {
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

void ProgramUnderTest::Click(int x, int y) {
  Xdo("mousemove --window " + m_window + " " + std::to_string(x) + " " + std::to_string(y) +
      " click 1");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

void ProgramUnderTest::Type(const std::string& text) {
  Xdo("type --delay 40 -- '" + text + "'");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

void ProgramUnderTest::Key(const std::string& keys) {
  Xdo("key --delay 60 " + keys);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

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
  XSendEvent(x, event.xclient.window, False, NoEventMask, &event);
  XFlush(x);
  XCloseDisplay(x);
}

Screenshot ProgramUnderTest::Shoot(const std::string& name) const {
  return Screenshot(m_display, m_window, TempPath(name + ".png"));
}

bool ProcessGone(pid_t pid) {
  const std::string rest = StatAfterName(pid);
  return rest.empty() || rest[0] == 'Z';
}

bool WaitUntilGone(const std::vector<pid_t>& pids, std::chrono::milliseconds timeout) {
  return PollUntil([&] { return std::all_of(pids.begin(), pids.end(), ProcessGone); }, timeout,
                   std::chrono::milliseconds(20));
}


std::string ProcessName(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

namespace {

long SumOfRollup(const std::vector<pid_t>& pids, const std::vector<std::string>& keys) {
  long total = 0;
  for (const pid_t pid : pids) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string line; std::getline(rollup, line);) {
      for (const auto& key : keys) {
        if (line.rfind(key, 0) == 0) total += std::atol(line.c_str() + key.size());
      }
    }
  }
  return total;
}

}  // namespace

long PssKilobytes(const std::vector<pid_t>& pids) { return SumOfRollup(pids, {"Pss:"}); }

long PrivateKilobytes(const std::vector<pid_t>& pids) {
  return SumOfRollup(pids, {"Private_Clean:", "Private_Dirty:"});
}

int VisibleNamedWindows(const std::string& display) {
  const std::string ids =
      RunCommand("DISPLAY=" + display + " xdotool search --onlyvisible --name '.+' 2>/dev/null");
  return ids.empty() ? 0 : static_cast<int>(std::count(ids.begin(), ids.end(), '\n')) + 1;
}

std::vector<std::string> FilesContaining(const std::vector<std::string>& roots,
                                         const std::vector<std::string>& needles,
                                         std::chrono::system_clock::time_point changed_since) {
  namespace fs = std::filesystem;
  std::vector<std::string> found;
  const auto since = fs::file_time_type::clock::now() -
                     (std::chrono::system_clock::now() - changed_since) - std::chrono::seconds(2);
  for (const auto& root : roots) {
    std::error_code error;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
      std::error_code status_error;
      if (!it->is_regular_file(status_error) || it->is_symlink(status_error)) continue;
      if (it->last_write_time(status_error) < since || status_error) continue;
      if (it->file_size(status_error) > 256u * 1024 * 1024) continue;
      std::ifstream file(it->path(), std::ios::binary);
      const std::string content{std::istreambuf_iterator<char>(file), {}};
      for (const auto& needle : needles) {
        if (content.find(needle) != std::string::npos) {
          found.push_back(it->path().string());
          break;
        }
      }
    }
  }
  return found;
}

}  // namespace veltrane::e2e
