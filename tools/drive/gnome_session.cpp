#include "gnome_session.hpp"

#include <fcntl.h>
#include <gio/gio.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "bus_calls.hpp"
#include "private_namespaces.hpp"
#include "processes.hpp"
#include "session_home.hpp"
#include "socket_file.hpp"
#include "xsettings_daemon.hpp"

namespace veltrane::e2e {

namespace {

using namespace std::chrono_literals;

// A system bus that anyone may use and that starts nothing, where the system's programs look
// for it.
constexpr const char* kSystemBusConfig = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=/run/dbus/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
)";

// The shell's children that still run the shell's own image: forks on their way to an exec.
std::vector<pid_t> ForksOf(pid_t shell) {
  std::vector<pid_t> forks;
  for (const pid_t child : ChildrenOf(shell)) {
    if (ProcessName(child) == ProcessName(shell)) forks.push_back(child);
  }
  return forks;
}

// One such fork, some while after it was made, is stuck: GNOME Shell 43 starts ibus-daemon
// through a fork that runs script in the child before the exec, and the child now and then
// deadlocks there on a lock that another thread held at the fork, with the shell waiting on it
// for ever.
bool StuckInAFork(pid_t shell) { return !ForksOf(shell).empty(); }

// A call to the shell on its bus, to the name its interface gives; its error thrown. `up`: the
// shell's start is over, so that a stuck fork is mended here rather than by a new shell.
OwnedVariant CallTheShell(const std::string& address, pid_t shell, bool up, const char* path,
                          const char* interface, const char* method, GVariant* parameters,
                          int timeout_ms) {
  const OwnedVariant kept(g_variant_ref_sink(parameters), &g_variant_unref);
  for (int attempt = 1;; ++attempt) {
    try {
      return CallOnce(address, interface, path, interface, method, kept.get(), timeout_ms);
    } catch (const std::runtime_error&) {
      // The shell's main loop waits on a child stuck between its fork and its exec (as at the
      // start, when it starts IBus again): ending that child lets the shell go on.
      const bool stuck = up && attempt < 3 &&
                         PollUntil([shell] { return !StuckInAFork(shell); }, 3s, 100ms) == false;
      if (!stuck) throw;
      for (const pid_t child : ForksOf(shell)) kill(child, SIGKILL);
      std::printf("GNOME Shell was stuck in a fork; its stuck child was ended\n");
    }
  }
}

// The lowest-numbered X socket: the public display of Xwayland, the next one being its own.
std::string FirstXDisplay() {
  int lowest = -1;
  for (const auto& entry : std::filesystem::directory_iterator(kXSocketFolder)) {
    const std::string name = entry.path().filename();
    if (name.size() < 2 || name[0] != 'X') continue;
    const int number = std::atoi(name.c_str() + 1);
    if (lowest < 0 || number < lowest) lowest = number;
  }
  return lowest < 0 ? "" : ":" + std::to_string(lowest);
}

bool IsXwaylandAuthority(const std::filesystem::path& path) {
  return path.filename().string().rfind(".mutter-Xwaylandauth.", 0) == 0;
}

std::string XwaylandAuthority(const std::string& runtime_directory) {
  for (const auto& entry : std::filesystem::directory_iterator(runtime_directory)) {
    if (IsXwaylandAuthority(entry.path())) return entry.path().string();
  }
  return "";
}

}  // namespace

GnomeSession::GnomeSession(X11Programs x11, const std::vector<std::string>& kept,
                           const std::map<std::string, std::string>& environment,
                           FirstShell first_shell)
    : m_first_shell(first_shell),
      m_login_environment(environment),
      m_home(RunPath("gnome-home-" + std::to_string(std::rand()))),
      m_program_folder(m_home + "/.local/bin"),
      m_log_path(RunPath("gnome-shell-" + std::to_string(std::rand()) + ".log")),
      m_wayland_socket("wayland-gnome-" + std::to_string(getpid())) {
  std::vector<std::string> all_kept = kept;
  all_kept.push_back(RunDirectory());
  CoverRunAndTmp(all_kept);
  MakeSessionHome(m_home);
  // Programs the desktop starts, and what they leave behind when their parent goes, stay
  // this process's to stop.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  StartSystemBus();
  m_bus = std::make_unique<SessionBus>("", WithoutBusOrDisplay(Environment()));
  // A window that fades and zooms in would be photographed half drawn.
  Set("org.gnome.desktop.interface", "enable-animations", "false");
  // Nor may a banner (the shell's warning to root, say) lie over it.
  Set("org.gnome.desktop.notifications", "show-banners", "false");
  StartShell(x11);
}

GnomeSession::~GnomeSession() {
  m_remote.reset();
  StopProcess(m_xsettings);
  StopProcess(m_shell);
  m_bus.reset();
  StopProcess(m_system_bus);
}

std::map<std::string, std::string> GnomeSession::Environment() const {
  auto environment =
      SessionHomeEnvironment(m_home, m_program_folder, "GNOME", "gnome", m_wayland_socket);
  for (const auto& [key, value] : m_login_environment) environment[key] = value;
  if (m_bus) environment.merge(m_bus->Environment());
  if (!m_display.empty()) {
    environment["DISPLAY"] = m_display;
    environment["XAUTHORITY"] = m_xauthority;
  }
  return environment;
}

std::string GnomeSession::Log() const { return ReadWholeFile(m_log_path); }

void GnomeSession::StartSystemBus() {
  std::filesystem::create_directories("/run/dbus");
  const std::string config = RunPath("system-bus-" + std::to_string(std::rand()) + ".conf");
  std::ofstream(config) << kSystemBusConfig;
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for the system bus");
  m_system_bus = Spawn({"/usr/bin/dbus-daemon", "--config-file=" + config, "--nofork",
                        "--nopidfile", "--print-address=3"},
                       EnvironmentWith({}, {"DISPLAY"}), RunPath("system-bus.log"), report[1]);
  close(report[1]);
  const std::string address = FirstLineFrom(report[0], std::chrono::steady_clock::now() + 20s);
  close(report[0]);
  if (address.empty()) {
    throw std::runtime_error("the system bus did not start: " +
                             ReadWholeFile(RunPath("system-bus.log")));
  }
}

void GnomeSession::StopShellAndItsXwayland() {
  for (const pid_t child : ChildrenOf(m_shell)) kill(child, SIGKILL);
  kill(m_shell, SIGKILL);
  StopProcess(m_shell);
  // A killed shell leaves its key file behind; the next shell's Xwayland takes a key of its own.
  for (const auto& entry : std::filesystem::directory_iterator(m_bus->runtime_directory())) {
    if (IsXwaylandAuthority(entry.path())) std::filesystem::remove(entry.path());
  }
  // What the X servers left behind, in this session's own /tmp, so that the next counts from :0.
  for (const auto& entry : std::filesystem::directory_iterator(kXSocketFolder)) {
    std::filesystem::remove(entry.path());
  }
  for (const auto& entry : std::filesystem::directory_iterator("/tmp")) {
    const std::string name = entry.path().filename();
    if (name.rfind(".X", 0) == 0 && name.size() > 5 && name.substr(name.size() - 5) == "-lock") {
      std::filesystem::remove(entry.path());
    }
  }
}

void GnomeSession::StartShell(X11Programs x11) {
  constexpr int kStuckPolls = 30;  // at 100 ms
  std::vector<std::string> argv{
      "/usr/bin/gnome-shell", "--headless", "--wayland",
      "--virtual-monitor",    "1280x800",   "--wayland-display=" + m_wayland_socket,
      "--unsafe-mode"};
  if (x11 == X11Programs::kNone) argv.push_back("--no-x11");
  std::string failure;
  for (int attempt = 1;; ++attempt) {
    m_shell = Spawn(argv, EnvironmentWith(Environment(), {"DISPLAY", "XAUTHORITY"}), m_log_path);
    int stuck_polls = 0;
    const bool up = PollUntil(
        [&] {
          if (ProcessGone(m_shell)) return true;
          // Stuck when seen so for 3 s on end: a fork on its way to an exec is gone long before.
          stuck_polls = StuckInAFork(m_shell) ? stuck_polls + 1 : 0;
          if (stuck_polls > 0) return stuck_polls >= kStuckPolls;
          // The overview is left alone until the start is over: hidden meanwhile, GNOME Shell
          // 48 never finished its start on a loaded machine.
          try {
            const std::string started = Eval("Main.layoutManager._startingUp === false", 2000);
            failure = "still starting: " + started;
            return started == "true";
          } catch (const std::runtime_error& error) {
            failure = error.what();
            return false;
          }
        },
        // GNOME Shell 48 has taken most of a minute to start on two cores beside a suite.
        180s, 100ms);
    const bool stuck =
        stuck_polls >= kStuckPolls || (attempt == 1 && m_first_shell == FirstShell::kStartedAgain);
    if (up && !ProcessGone(m_shell) && !stuck) break;
    StopShellAndItsXwayland();
    if (!stuck || attempt == 3) {
      throw std::runtime_error("GNOME Shell did not come up (" +
                               (stuck ? std::string("stuck in a fork") : failure) + "): " + Log());
    }
    std::printf("GNOME Shell %s; started again\n", stuck_polls >= kStuckPolls
                                                       ? "was stuck in a fork at its start"
                                                       : "was stopped once up, as asked");
  }
  m_up = true;
  Eval("Main.overview.hide()");
  if (!PollUntil([this] { return Eval("Main.overview.visible") == "false"; }, 20s)) {
    throw std::runtime_error("the shell's overview stayed open");
  }
  if (x11 == X11Programs::kNone) return;
  const bool x_up = PollUntil(
      [this] {
        m_display = FirstXDisplay();
        m_xauthority = XwaylandAuthority(m_bus->runtime_directory());
        return !m_display.empty() && !m_xauthority.empty() &&
               ServerOfSocketFile(std::string(kXSocketFolder) + "/X" + m_display.substr(1)) != -1;
      },
      30s, 100ms);
  if (!x_up) throw std::runtime_error("Xwayland never took clients: " + Log());
  // This process's own X clients (the XSETTINGS reader) need the key too.
  setenv("XAUTHORITY", m_xauthority.c_str(), 1);
}

std::string GnomeSession::Eval(const std::string& script, int timeout_ms) const {
  const OwnedVariant reply =
      CallTheShell(m_bus->address(), m_shell, m_up, "/org/gnome/Shell", "org.gnome.Shell", "Eval",
                   g_variant_new("(s)", script.c_str()), timeout_ms);
  gboolean ok = FALSE;
  const char* result = nullptr;
  g_variant_get(reply.get(), "(b&s)", &ok, &result);
  if (!ok) throw std::runtime_error("the shell's script failed: " + std::string(result));
  return result;
}

Screenshot GnomeSession::Shoot(const std::string& name) const {
  const std::string path = RunPath("gnome-" + name + "-" + std::to_string(std::rand()) + ".png");
  // As generous as the shell's Eval: on a loaded machine a screenshot has taken more than 10 s.
  const OwnedVariant reply = CallTheShell(
      m_bus->address(), m_shell, m_up, "/org/gnome/Shell/Screenshot", "org.gnome.Shell.Screenshot",
      "Screenshot", g_variant_new("(bbs)", FALSE, FALSE, path.c_str()), 60000);
  gboolean ok = FALSE;
  const char* written = nullptr;
  g_variant_get(reply.get(), "(b&s)", &ok, &written);
  if (!ok) throw std::runtime_error("the shell took no screenshot");
  // Left in the run's folder, to be looked at while the test runs.
  return Screenshot(written);
}

void GnomeSession::Set(const std::string& schema, const std::string& key,
                       const std::string& value) const {
  SetDesktopSetting(Environment(), schema, key, value);
}

void GnomeSession::StartXSettings() {
  if (m_display.empty()) throw std::logic_error("no X display in this session");
  auto environment = Environment();
  environment["GDK_BACKEND"] = "x11";
  m_xsettings = Spawn({"/usr/libexec/gsd-xsettings"}, EnvironmentWith(environment),
                      RunPath("gsd-xsettings.log"));
  if (!PollUntil([this] { return PublishedXftDpi(m_display).has_value(); }, 30s, 100ms)) {
    throw std::runtime_error("gsd-xsettings published nothing: " +
                             ReadWholeFile(RunPath("gsd-xsettings.log")));
  }
}

void GnomeSession::ConnectKeyboard() {
  if (m_remote) return;
  m_remote = ConnectToBus(m_bus->address());
  const OwnedVariant session =
      CallOnBus(m_remote.get(), "org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                "org.gnome.Mutter.RemoteDesktop", "CreateSession", nullptr);
  const char* path = nullptr;
  g_variant_get(session.get(), "(&o)", &path);
  m_remote_session = path;
  CallOnBus(m_remote.get(), "org.gnome.Mutter.RemoteDesktop", m_remote_session.c_str(),
            "org.gnome.Mutter.RemoteDesktop.Session", "Start", nullptr);
  // The session's keyboard is made at its first key, which it may drop meanwhile: Shift is
  // held until the shell sees it held.
  const auto shift = [this](bool down) {
    CallOnBus(m_remote.get(), "org.gnome.Mutter.RemoteDesktop", m_remote_session.c_str(),
              "org.gnome.Mutter.RemoteDesktop.Session", "NotifyKeyboardKeysym",
              g_variant_new("(ub)", 0xffe1u, down ? TRUE : FALSE));
  };
  const bool held = PollUntil(
      [&] {
        shift(true);
        if (Eval("global.get_pointer()[2] & 1") == "1") return true;
        shift(false);
        return false;
      },
      10s, 100ms);
  shift(false);
  if (!held) throw std::runtime_error("the remote desktop's keyboard never reached the shell");
}

void GnomeSession::CallRemoteDesktop(const char* method, GVariant* parameters) {
  ConnectKeyboard();
  CallOnBus(m_remote.get(), "org.gnome.Mutter.RemoteDesktop", m_remote_session.c_str(),
            "org.gnome.Mutter.RemoteDesktop.Session", method, parameters);
}

void GnomeSession::PressKey(unsigned keysym, bool with_shift) {
  const auto send = [this](unsigned sym, bool down) {
    CallRemoteDesktop("NotifyKeyboardKeysym", g_variant_new("(ub)", sym, down ? TRUE : FALSE));
  };
  constexpr unsigned kShift = 0xffe1;
  if (with_shift) send(kShift, true);
  send(keysym, true);
  send(keysym, false);
  if (with_shift) send(kShift, false);
}

void GnomeSession::Click(int x, int y) {
  // Only relative motion needs no screen cast stream; the shell says where the pointer is, and
  // the moves are repeated until it is there, whatever acceleration does to them.
  const bool there = PollUntil(
      [&] {
        const std::string at = Eval("global.get_pointer().slice(0, 2).join(',')");  // "\"x,y\""
        const int px = std::atoi(at.c_str() + 1);
        const int py = std::atoi(at.c_str() + at.find(',') + 1);
        if (px == x && py == y) return true;
        CallRemoteDesktop(
            "NotifyPointerMotionRelative",
            g_variant_new("(dd)", static_cast<double>(x - px), static_cast<double>(y - py)));
        return false;
      },
      10s, 20ms);
  if (!there) throw std::runtime_error("the pointer never came to the point");
  // A window learns that the pointer is over it from a motion: GNOME Shell 48 on a loaded
  // machine left a window that had appeared under a pointer at rest without one, and it took
  // no click. So the pointer always comes the last pixel as a motion.
  CallRemoteDesktop("NotifyPointerMotionRelative", g_variant_new("(dd)", -1.0, 0.0));
  CallRemoteDesktop("NotifyPointerMotionRelative", g_variant_new("(dd)", 1.0, 0.0));
  constexpr int kLeftButton = 0x110;  // BTN_LEFT
  CallRemoteDesktop("NotifyPointerButton", g_variant_new("(ib)", kLeftButton, TRUE));
  CallRemoteDesktop("NotifyPointerButton", g_variant_new("(ib)", kLeftButton, FALSE));
}

void GnomeSession::Type(const std::string& text) {
  // Latin-1 keysyms are the characters themselves.
  for (const char c : text) PressKey(static_cast<unsigned char>(c));
}

}  // namespace veltrane::e2e
