/*
 * Starts the child processes a desktop test needs, acts on the program under test through X, and
 * reads back the results from window properties, screenshots, its output file and /proc. Children
 * go through Spawn with an environment from EnvironmentWith; Xvfb and dbus-daemon report readiness
 * with a line on descriptor 3, which FirstLineFrom awaits. The objects that own a child stop and
 * reap it in their destructors. Scratch files lie in the one folder that RunDirectory makes for
 * the process. WaitForWindow has to succeed before Click, CloseFromTitleBar or Shoot, since these
 * use the window number it stores.
 */
#include "desktop_driver.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dirent.h>
#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace veltrane::e2e {

namespace {

std::string TempPath(const std::string& stem) { return RunDirectory() + "/" + stem; }

// The kernel accepts or refuses the text at the write itself, so the flush comes before the check:
// without it a refusal would surface in the stream's destructor, where nobody sees it.
void WriteProcFile(const std::string& path, const std::string& text) {
  std::ofstream file(path);
  file << text;
  file.flush();
  if (!file) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}

}  // namespace

// The child gets /dev/null as input, one file for both output and errors, and pass_fd, if not
// negative, as its descriptor 3. argv[0] must be a path, since posix_spawn does not search PATH.
// The caller owns the returned process and has to reap it.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const std::string& output_path, int pass_fd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // The copy at 3 does not inherit close-on-exec, so a pipe made with O_CLOEXEC reaches the child
  // under this number alone.
  if (pass_fd >= 0) posix_spawn_file_actions_adddup2(&actions, pass_fd, 3);
  std::vector<char*> args, env;
  // The pointers borrow from argv and environment, which outlive the call; both arrays must end in
  // a null pointer.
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

// Takes this process's environment and lays the overrides on top. Going through a map means that
// an override replaces the inherited entry instead of standing beside it as a duplicate.
std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& overrides) {
  std::map<std::string, std::string> all;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // The split is at the first equals sign, so "A=b=c" gives the key "A" and the value "b=c".
    const auto equals = entry.find('=');
    if (equals != std::string::npos) all[entry.substr(0, equals)] = entry.substr(equals + 1);
  }
  // Dropped before the overrides go in: an inherited Wayland display never reaches a child, while
  // one that the caller names does.
  all.erase("WAYLAND_DISPLAY");
  for (const auto& [key, value] : overrides) all[key] = value;
  std::vector<std::string> environment;
  for (const auto& [key, value] : all) environment.push_back(key + "=" + value);
  return environment;
}

namespace {

// The fields of /proc/PID/stat after the process name, from the state on; empty once the
// process is gone.
std::string StatAfterName(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return "";
  // The name stands in parentheses and may itself hold spaces and parentheses, so the last one
  // closes it: "42 (a) b) S 7" gives "S 7".
  const auto close = line.rfind(')');
  if (close == std::string::npos || line.size() <= close + 2) return "";
  return line.substr(close + 2);
}

// The parent is the second field after the name. For a process that is gone the text is empty,
// both reads fail and -1 stays.
pid_t ParentOf(pid_t pid) {
  std::istringstream rest(StatAfterName(pid));
  char state;
  pid_t parent = -1;
  rest >> state >> parent;
  return parent;
}

// What the child writes to the pipe up to its first newline, or "" if none comes in time.
std::string FirstLineFrom(int fd, std::chrono::steady_clock::time_point deadline) {
  std::string text;
  pollfd readable{fd, POLLIN, 0};
  while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    // Short waits of 100 ms let the loop look at the deadline again even when the child stays
    // silent.
    if (poll(&readable, 1, 100) <= 0) continue;
    char chunk[256];
    const ssize_t got = read(fd, chunk, sizeof chunk);
    // End of file means that the child has ended or closed the pipe. It arrives only if the caller
    // has closed its own copy of the writing end.
    if (got <= 0) break;
    text.append(chunk, static_cast<std::size_t>(got));
  }
  const auto newline = text.find('\n');
  return newline == std::string::npos ? "" : text.substr(0, newline);
}

// A file that cannot be opened gives an empty string, not an error.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

// Moves the calling process into a network namespace that holds nothing but a loopback interface,
// which starts out down. An ordinary user needs a user namespace along with it to gain the rights
// over that network; the kernel refuses that to a process with several threads, so call this
// before any thread starts.
void EnterPrivateNetwork() {
  // Read before unshare: in a new user namespace without a mapping both would come back as the
  // overflow id.
  const uid_t uid = geteuid();
  const gid_t gid = getegid();
  const int flags = uid == 0 ? CLONE_NEWNET : CLONE_NEWUSER | CLONE_NEWNET;
  if (unshare(flags) != 0) {
    throw std::runtime_error(std::string("cannot make a network of the test's own (unshare: ") +
                             std::strerror(errno) +
                             "); unprivileged user namespaces must be allowed");
  }
  if (uid != 0) {
    // The order matters: without privileges the kernel refuses gid_map until setgroups has been
    // denied. Each map has one entry that keeps the id as it was, such as "1000 1000 1".
    WriteProcFile("/proc/self/setgroups", "deny");
    WriteProcFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1");
    WriteProcFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
  }
  // The socket carries no traffic; the interface ioctls just need some socket to act on.
  const int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ifreq loopback{};
  std::strncpy(loopback.ifr_name, "lo", IFNAMSIZ - 1);
  // Reads the flags, adds IFF_UP and writes them back, so that the interface's other flags stay as
  // they were.
  const bool up = probe >= 0 && ioctl(probe, SIOCGIFFLAGS, &loopback) == 0 &&
                  (loopback.ifr_flags |= IFF_UP, ioctl(probe, SIOCSIFFLAGS, &loopback) == 0);
  // Saved at once, because close may change errno before the message is built.
  const int error = errno;
  if (probe >= 0) close(probe);
  if (!up) throw std::runtime_error(std::string("cannot bring up lo: ") + std::strerror(error));
}

// The folder is made at the first call and removed with all its contents when the static object is
// destroyed at normal exit. If making it throws, the next call tries again.
const std::string& RunDirectory() {
  struct Owned {
    Owned() {
      const char* base = std::getenv("TMPDIR");
      std::string pattern = std::string(base && *base ? base : "/tmp") + "/veltrane-test-XXXXXX";
      // mkdtemp replaces the X's in place, so the pattern holds the real path afterwards.
      if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make " + pattern);
      path = pattern;
    }
    ~Owned() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
    std::string path;
  };
  static const Owned directory;
  return directory.path;
}

// Returns what the shell command wrote to its standard output, without trailing newlines and
// spaces. The exit status is dropped and errors are left out unless the command redirects them, so
// an empty result can also mean failure.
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

// The condition is tested before the clock, so it runs at least once even with a zero timeout, and
// one that comes true during the last sleep still counts.
bool PollUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
               std::chrono::milliseconds interval) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(interval);
  }
  return true;
}

VirtualDisplay::VirtualDisplay() : m_log_path(TempPath("xvfb-" + std::to_string(std::rand()) + ".log")) {
  // A number taken at random, tried until a server holds it. Xvfb's own choice (-displayfd
  // alone) goes by the sockets it can bind, and in a network of a test's own it can always bind
  // the first number: it then takes over another server's socket file under /tmp/.X11-unix.
  // With a number given, the lock file is taken first, and a server that finds it held ends
  // before it touches any socket.
  std::random_device seed;
  std::uniform_int_distribution<int> numbers(1000, 29999);
  std::string log;
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (TryStart(numbers(seed))) return;
    // Read now, since the next server started truncates the same file; the exception then carries
    // the last log.
    log = ReadWholeFile(m_log_path);
    // A constructor that throws gets no destructor call, so each failed attempt has to be cleaned
    // up here.
    Stop();
  }
  throw std::runtime_error("no Xvfb display could be started: " + log);
}

// Returns true once a server holds this number and a connection to it is open. On false a child
// may still be running; the constructor calls Stop before it tries again.
bool VirtualDisplay::TryStart(int number) {
  // A lock file already there rules the number out without the cost of starting a server.
  if (access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0) return false;
  // The server reports the number on the pipe once it takes connections.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for Xvfb");
  m_name = ":" + std::to_string(number);
  // Descriptor 3 is where Spawn puts the pipe's writing end.
  m_pid = Spawn({"/usr/bin/Xvfb", m_name, "-displayfd", "3", "-noreset", "-screen", "0",
                 "640x400x24", "-nolisten", "tcp"},
                EnvironmentWith({}), m_log_path, report[1]);
  // With this copy left open, a server that ends early would give no end of file and the wait
  // would last its full 20 seconds.
  close(report[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  const std::string reported = FirstLineFrom(report[0], deadline);
  close(report[0]);
  // An empty line means that the server ended or ran out of time.
  if (reported != std::to_string(number)) return false;
  // A connection held for the display's whole life: the program under test is then never
  // the one that finds the server still starting up or resetting after its last client.
  m_keeper = XOpenDisplay(m_name.c_str());
  return m_keeper != nullptr;
}

VirtualDisplay::~VirtualDisplay() {
  Stop();
  std::remove(m_log_path.c_str());
}

// May be called again at once: both members are reset, so a second call does nothing.
void VirtualDisplay::Stop() {
  // Closed while the server still lives: Xlib's default handler for a lost connection ends the
  // whole process.
  if (m_keeper != nullptr) XCloseDisplay(m_keeper);
  m_keeper = nullptr;
  // The check matters, as kill with -1 would signal every process that the user may signal.
  if (m_pid > 0) {
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
  }
  m_pid = -1;
}

SessionBus::SessionBus(const std::string& display)
    : m_runtime_directory(TempPath("runtime-" + std::to_string(std::rand()))) {
  // Services that the bus starts (the accessibility bus among them) take its environment: they
  // keep their sockets in a runtime folder of this bus's own and know the display.
  if (mkdir(m_runtime_directory.c_str(), 0700) != 0) {
    throw std::runtime_error("cannot make " + m_runtime_directory);
  }
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for dbus-daemon");
  // With --nofork the spawned process is the daemon itself, so the signal and the wait on m_pid
  // reach it. The address comes back on descriptor 3.
  m_pid = Spawn({"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=3"},
                EnvironmentWith({{"DISPLAY", display}, {"XDG_RUNTIME_DIR", m_runtime_directory}}),
                "/dev/null", report[1]);
  close(report[1]);
  m_address = FirstLineFrom(report[0], std::chrono::steady_clock::now() + std::chrono::seconds(20));
  close(report[0]);
  // No address within 20 seconds, or an early end. The destructor will not run after the throw, so
  // the child is stopped and reaped here.
  if (m_address.empty()) {
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
    throw std::runtime_error("dbus-daemon gave no address");
  }
}

// Makes one call over a connection of its own and drops the reply; a failure to connect or to call
// is thrown with the caller's text in front. It takes over a floating parameters value, so callers
// pass g_variant_new results and do not free them.
void SessionBus::CallAccessibilityLauncher(const char* interface, const char* method,
                                           GVariant* parameters, const char* failure) const {
  GError* error = nullptr;
  const std::unique_ptr<GDBusConnection, decltype(&g_object_unref)> connection(
      g_dbus_connection_new_for_address_sync(
          m_address.c_str(),
          static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
          nullptr, nullptr, &error),
      &g_object_unref);
  if (connection != nullptr) {
    const std::unique_ptr<GVariant, decltype(&g_variant_unref)> reply(
        g_dbus_connection_call_sync(connection.get(), "org.a11y.Bus", "/org/a11y/bus", interface,
                                    method, parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, 20000,
                                    nullptr, &error),
        &g_variant_unref);
  } else if (parameters != nullptr) {
    // The call would have consumed the floating reference. Without a connection nobody does, so it
    // is sunk and released here.
    g_variant_unref(g_variant_ref_sink(parameters));
  }
  if (error != nullptr) {
    const std::unique_ptr<GError, decltype(&g_error_free)> owned(error, &g_error_free);
    throw std::runtime_error(std::string(failure) + ": " + owned->message);
  }
}

void SessionBus::StartAccessibilityBus() const {
  // Asking for its address has the session bus start it.
  CallAccessibilityLauncher("org.a11y.Bus", "GetAddress", nullptr, "no accessibility bus");
}

// Asks by trying to read the property: any failure, a lost connection included, counts as not
// having it.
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
  // The inner boolean is floating too, and the outer tuple takes it over.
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

// The runtime folder stays behind here and goes with the run directory at exit.
SessionBus::~SessionBus() {
  kill(m_pid, SIGTERM);
  waitpid(m_pid, nullptr, 0);
}

namespace {

// The property's data, if the window has it with that type and format; `items` counts its
// elements (bytes for format 8, longs for format 32, as Xlib hands them out).
std::string PropertyData(Display* x, Window window, const char* name, Atom type, int format,
                         unsigned long* items = nullptr) {
  Atom actual_type = None;
  int actual_format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  std::string value;
  // The length is in units of four bytes, so at most 16 KiB of the property are read.
  if (XGetWindowProperty(x, window, XInternAtom(x, name, False), 0, 4096, False, type,
                         &actual_type, &actual_format, &count, &remaining, &data) == Success &&
      data != nullptr) {
    if (actual_type == type && actual_format == format) {
      // Xlib hands out format 32 as longs whatever their size: where a long has 8 bytes, one item
      // takes 8 bytes, not 4.
      const std::size_t element = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
      value.assign(reinterpret_cast<char*>(data), count * element);
      if (items != nullptr) *items = count;
    }
    // Freed on a mismatch of type or format as well, since Xlib has allocated the buffer by then.
    XFree(data);
  }
  return value;
}

std::string Utf8Property(Display* x, Window window, const char* name) {
  return PropertyData(x, window, name, XInternAtom(x, "UTF8_STRING", False), 8);
}

// The process that says it owns the window (_NET_WM_PID), or -1.
long WindowPid(Display* x, Window window) {
  unsigned long items = 0;
  const std::string data = PropertyData(x, window, "_NET_WM_PID", XA_CARDINAL, 32, &items);
  // Exactly one item guarantees that the string holds a whole long to read.
  return items == 1 ? *reinterpret_cast<const long*>(data.data()) : -1;
}

struct DisplayConnection {
  // Throws before the object exists, so the destructor never sees a null display.
  explicit DisplayConnection(const std::string& name) : x(XOpenDisplay(name.c_str())) {
    if (x == nullptr) throw std::runtime_error("cannot open display " + name);
  }
  ~DisplayConnection() { XCloseDisplay(x); }
  Display* x;
};

// Mapped children of the root window, the top-level windows when no window manager runs.
std::vector<Window> MappedTopLevels(Display* x) {
  Window root_return, parent;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<Window> mapped;
  if (XQueryTree(x, DefaultRootWindow(x), &root_return, &parent, &children, &count) == 0) {
    return mapped;
  }
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(x, children[i], &attributes) != 0 &&
        attributes.map_state == IsViewable) {
      // XQueryTree lists the children from bottom to top, and the result keeps that order.
      mapped.push_back(children[i]);
    }
  }
  if (children != nullptr) XFree(children);
  return mapped;
}

}  // namespace

bool HasClipboardOwner(const std::string& display) {
  const DisplayConnection connection(display);
  return XGetSelectionOwner(connection.x, XInternAtom(connection.x, "CLIPBOARD", False)) != None;
}

std::string TitleOf(const std::string& display, unsigned long window) {
  const DisplayConnection connection(display);
  return Utf8Property(connection.x, window, "_NET_WM_NAME");
}

Screenshot::Screenshot(const std::string& display, const std::string& window,
                       const std::string& png_path) {
  // The command's exit status is not seen; a missing or unreadable picture shows up as the
  // loader's error below.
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
  // Rows may be padded, so they are addressed by stride and not by width times channels.
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  m_rgb.resize(static_cast<std::size_t>(m_width) * m_height * 3);
  for (int y = 0; y < m_height; ++y) {
    for (int x = 0; x < m_width; ++x) {
      for (int k = 0; k < 3; ++k) {
        // Packs three bytes a pixel and leaves out alpha. At width 100, pixel (5, 2) starts at (2
        // * 100 + 5) * 3 = 615.
        m_rgb[(static_cast<std::size_t>(y) * m_width + x) * 3 + k] =
            pixels[y * stride + x * channels + k];
      }
    }
  }
}

// Skips the first character and reads three pairs: "#1a2b3c" gives 26, 43, 60. A string too short
// or without hex digits at these places makes substr or stoi throw.
Rgb RgbFromHex(const std::string& hex) {
  const auto channel = [&hex](int at) { return std::stoi(hex.substr(at, 2), nullptr, 16); };
  return {channel(1), channel(3), channel(5)};
}

// The caller keeps x and y inside the picture; the index is not checked.
Rgb Screenshot::At(int x, int y) const {
  const std::size_t at = (static_cast<std::size_t>(y) * m_width + x) * 3;
  return {m_rgb[at], m_rgb[at + 1], m_rgb[at + 2]};
}

// The right and bottom edges are excluded: from (0, 0) to (10, 5) it looks at 50 pixels.
int Screenshot::Count(int x0, int y0, int x1, int y1, Rgb colour, int tolerance) const {
  int count = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (Near(At(x, y), colour, tolerance)) ++count;
    }
  }
  return count;
}

ProgramUnderTest::ProgramUnderTest(const std::string& executable, const std::string& display,
                                   const std::map<std::string, std::string>& extra_environment)
    : m_display(display), m_output_path(TempPath("output-" + std::to_string(std::rand()))) {
  // The display and the backend are set after the caller's entries are copied, so the caller
  // cannot override them.
  auto environment = extra_environment;
  environment["DISPLAY"] = display;
  environment["GDK_BACKEND"] = "x11";
  m_pid = Spawn({executable}, EnvironmentWith(environment), m_output_path);
}

ProgramUnderTest::~ProgramUnderTest() {
  // Once the status has been collected the process is reaped and its number may belong to another,
  // so no signal is sent then.
  if (!m_status && m_pid > 0) {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
  std::remove(m_output_path.c_str());
}

// Finds the window by owner and title together, then waits for its first drawn frame. The result
// is kept, so later calls return at once. The timeout applies to each of the two waits separately.
std::string ProgramUnderTest::WaitForWindow(std::chrono::seconds timeout) {
  if (!m_window.empty()) return m_window;
  std::string window;
  const DisplayConnection connection(m_display);
  const bool mapped = PollUntil(
      [&] {
        for (const Window candidate : MappedTopLevels(connection.x)) {
          if (WindowPid(connection.x, candidate) == m_pid &&
              Utf8Property(connection.x, candidate, "_NET_WM_NAME").find("无限回拨") !=
                  std::string::npos) {
            window = std::to_string(candidate);
          }
        }
        // An early end of the program stops the wait too, so that the exception comes at once with
        // its output.
        return !window.empty() || !Running();
      },
      timeout);
  if (!mapped || window.empty()) {
    throw std::runtime_error("the window did not appear; output: " + Output());
  }
  // Set before the next wait, because Shoot reads it.
  m_window = window;
  // Nobody clicks before the first frame is drawn: until then the window is black.
  PollUntil(
      [&] {
        const Rgb corner = Shoot("first-frame").At(1, 1);
        return corner.red + corner.green + corner.blue > 0;
      },
      timeout);
  return m_window;
}

// Gives the exit code, or nothing if the program still runs at the deadline. The status is kept: a
// child can be reaped once, so later calls must not wait for it again.
std::optional<int> ProgramUnderTest::WaitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!m_status) {
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      // A death by signal is reported as a shell does: SIGKILL, number 9, gives 137.
      m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return m_status;
}

// A zero timeout makes this a single look, which also reaps the program if it has ended.
bool ProgramUnderTest::Running() { return !WaitForExit(std::chrono::milliseconds(0)); }

std::string ProgramUnderTest::Output() const { return ReadWholeFile(m_output_path); }

// Walks down from the program, scanning /proc once for each process found; the program itself is
// not in the result. With 100 the parent of 101 and 101 of 102, it gives 101 and 102. A process
// whose parent has ended hangs under another one and is not found.
std::vector<pid_t> ProgramUnderTest::Descendants() const {
  std::vector<pid_t> all;
  std::vector<pid_t> frontier{m_pid};
  while (!frontier.empty()) {
    const pid_t parent = frontier.back();
    frontier.pop_back();
    DIR* proc = opendir("/proc");
    for (dirent* entry = readdir(proc); entry != nullptr; entry = readdir(proc)) {
      // Names that are not numbers become 0 and are skipped.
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

// Take this list before ending the program: afterwards its children have a new parent and can no
// longer be reached from it.
std::vector<pid_t> ProgramUnderTest::Tree() const {
  std::vector<pid_t> pids = Descendants();
  pids.push_back(m_pid);
  return pids;
}

// The arguments pass through a shell, so callers quote what it must not interpret. Error text
// comes back with the output.
std::string ProgramUnderTest::Xdo(const std::string& arguments) const {
  return RunCommand("DISPLAY=" + m_display + " xdotool " + arguments + " 2>&1");
}

void ProgramUnderTest::Click(int x, int y) {
  Xdo("mousemove --window " + m_window + " " + std::to_string(x) + " " + std::to_string(y) +
      " click 1");
}

// Single quotes keep the shell from expanding the text, which therefore must not contain one
// itself; the dashes let it begin with a hyphen.
void ProgramUnderTest::Type(const std::string& text) { Xdo("type --delay 40 -- '" + text + "'"); }

void ProgramUnderTest::Key(const std::string& keys) { Xdo("key --delay 60 " + keys); }

// Sends the message a window manager sends for its close button, so the program can run its own
// closing steps, unlike with a kill.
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
  // With an empty event mask the server delivers the event to the client that created the window.
  XSendEvent(x, event.xclient.window, False, NoEventMask, &event);
  XFlush(x);
  XCloseDisplay(x);
}

Screenshot ProgramUnderTest::Shoot(const std::string& name) const {
  return Screenshot(m_display, m_window, TempPath(name + ".png"));
}

// A zombie counts as gone: it has ended and just waits to be reaped by its parent.
bool ProcessGone(pid_t pid) {
  const std::string rest = StatAfterName(pid);
  return rest.empty() || rest[0] == 'Z';
}

// An empty list is gone at once.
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
        // The key must open the line and includes its colon, so "Pss:" does not match "Pss_Anon:".
        // The number is read up to the unit: "Pss: 1234 kB" adds 1234. Processes that are gone add
        // nothing.
        if (line.rfind(key, 0) == 0) total += std::atol(line.c_str() + key.size());
      }
    }
  }
  return total;
}

}  // namespace

// Each shared page is split among its users, so a sum over a process tree does not count it
// several times: 300 kB shared by three adds 100 for each.
long PssKilobytes(const std::vector<pid_t>& pids) { return SumOfRollup(pids, {"Pss:"}); }

long PrivateDirtyKilobytes(const std::vector<pid_t>& pids) {
  return SumOfRollup(pids, {"Private_Dirty:"});
}

int VisibleNamedWindows(const std::string& display) {
  const DisplayConnection connection(display);
  int named = 0;
  for (const Window window : MappedTopLevels(connection.x)) {
    char* legacy = nullptr;
    // Decided before the name is freed below. A window with both the old and the new kind of name
    // counts once.
    const bool has_legacy = XFetchName(connection.x, window, &legacy) != 0 && legacy != nullptr;
    if (legacy != nullptr) XFree(legacy);
    if (has_legacy || !Utf8Property(connection.x, window, "_NET_WM_NAME").empty()) ++named;
  }
  return named;
}

namespace {

// The file's bytes, or nothing if it cannot be read through (a device, a pipe, a file that
// vanishes or refuses).
std::optional<std::string> ReadableContent(const std::string& path) {
  // O_NONBLOCK keeps a pipe without a writer from blocking the open, and O_NOFOLLOW refuses a path
  // that has become a symbolic link.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string content;
  char chunk[65536];
  ssize_t got;
  while ((got = read(fd, chunk, sizeof chunk)) > 0) content.append(chunk, static_cast<std::size_t>(got));
  close(fd);
  // A read that fails midway discards what came before, so a partial file is never searched.
  if (got < 0) return std::nullopt;
  return content;
}

}  // namespace

std::vector<std::string> FilesContaining(const std::vector<std::string>& roots,
                                         const std::vector<std::string>& needles,
                                         std::chrono::system_clock::time_point changed_since) {
  namespace fs = std::filesystem;
  std::vector<std::string> found;
  // Two seconds of slack for whole-second times: with 1000 given, a file changed at 998 is
  // searched and one at 997 is not.
  const auto since = std::chrono::system_clock::to_time_t(changed_since) - 2;
  for (const auto& root : roots) {
    struct stat root_status;
    if (lstat(root.c_str(), &root_status) != 0) continue;
    std::error_code error;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error);
    // An error while walking ends this root; the others are still searched.
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
      struct stat status;
      if (lstat(it->path().c_str(), &status) != 0) continue;
      if (S_ISDIR(status.st_mode)) {
        // Another file system mounted below the root is not entered.
        if (status.st_dev != root_status.st_dev) it.disable_recursion_pending();
        continue;
      }
      // lstat does not follow symbolic links, so they fail this test and are left out.
      if (!S_ISREG(status.st_mode) || status.st_dev != root_status.st_dev) continue;
      if (status.st_mtime < since || status.st_size > 256L * 1024 * 1024) continue;
      const auto content = ReadableContent(it->path());
      if (!content) continue;
      for (const auto& needle : needles) {
        if (content->find(needle) != std::string::npos) {
          found.push_back(it->path().string());
          // One match is enough, so a file is listed once for a root however many needles it
          // holds.
          break;
        }
      }
    }
  }
  return found;
}

}  // namespace veltrane::e2e
