/*
 * Runs a phone's desktop headless as child processes, and drives it with a virtual pointer,
 * screenshots and D-Bus calls. The constructor's order matters: the folders and home, the bus, the
 * settings, then the compositor, the pointer, the shell and the keyboard, each of which needs
 * something made before it. Each start of a program waits for a sign that it is up, and throws
 * with all the logs if that does not come. Environment ties them together: it gives every program
 * the same home and Wayland socket, and the bus as soon as there is one.
 */
#include "phosh_session.hpp"

#include <fcntl.h>
#include <gio/gio.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>

#include "bus_calls.hpp"
#include "private_namespaces.hpp"
#include "processes.hpp"
#include "session_home.hpp"

namespace veltrane::e2e {

namespace {

using namespace std::chrono_literals;

// Has to be the name of the output section in kPhocConfig, as Turn hands it to wlr-randr.
constexpr const char* kOutput = "HEADLESS-1";

// No X server, and one output of a phone's size, as a PinePhone's screen at scale 2.
constexpr const char* kPhocConfig = R"([core]
xwayland=false

[output:HEADLESS-1]
mode = 720x1440
scale = 2
)";

// Counts the text wherever it stands, not whole lines only: "ready\nok\nok\n" holds "ok\n" twice.
int CountOf(const std::string& text, const std::string& line) {
  int count = 0;
  for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
    ++count;
  }
  return count;
}

// A call that fails counts as no owner, so a caller that polls just tries again.
bool HasOwner(const std::string& address, const char* name) {
  try {
    const OwnedVariant reply =
        CallOnce(address, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                 "NameHasOwner", g_variant_new("(s)", name), 5000);
    // A gboolean and not a bool, as g_variant_get writes a whole int through the pointer.
    gboolean owned = FALSE;
    g_variant_get(reply.get(), "(b)", &owned);
    return owned;
  } catch (const std::runtime_error&) {
    return false;
  }
}

}  // namespace

PhoshSession::PhoshSession(const std::vector<std::string>& kept,
                           const std::map<std::string, std::string>& environment)
    : m_login_environment(environment),
      m_home(RunPath("phosh-home-" + std::to_string(std::rand()))),
      m_program_folder(m_home + "/.local/bin"),
      m_phoc_log(RunPath("phoc.log")),
      m_phosh_log(RunPath("phosh.log")),
      m_keyboard_log(RunPath("squeekboard.log")),
      m_pointer_log(RunPath("virtual-pointer.log")),
      m_wayland_socket("wayland-0") {
  std::vector<std::string> all_kept = kept;
  // The run's own folder is kept as well, or covering /run and /tmp could hide the logs and the
  // home in it.
  all_kept.push_back(RunDirectory());
  CoverRunAndTmp(all_kept);
  MakeSessionHome(m_home);
  // Processes whose parent ends are handed to this one and not to init, so they stay among its
  // descendants.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  // m_bus is still null while its argument is worked out, so Environment leaves the bus's
  // variables out here.
  m_bus = std::make_unique<SessionBus>("", WithoutBusOrDisplay(Environment()));
  // A window that slides in would be photographed half drawn.
  Set("org.gnome.desktop.interface", "enable-animations", "false");
  // The on-screen keyboard on, as a phone has it: phosh shows it by this key, which it leaves as
  // it is where it finds a pointer on the seat, as here.
  Set("org.gnome.desktop.a11y.applications", "screen-keyboard-enabled", "true");
  StartCompositor();
  StartPointer();
  StartShellAndKeyboard();
}

PhoshSession::~PhoshSession() {
  // Clients go before the compositor that they draw on, and the bus goes last, as the programs use
  // it until they end.
  StopProcess(m_keyboard);
  StopProcess(m_phosh);
  // With the write end closed, the pointer's program finds the end of its commands.
  if (m_pointer_input >= 0) close(m_pointer_input);
  StopProcess(m_pointer);
  StopProcess(m_phoc);
  m_bus.reset();
}

std::map<std::string, std::string> PhoshSession::Environment() const {
  auto environment = SessionHomeEnvironment(m_home, m_program_folder, "Phosh:GNOME", "phosh",
                                            m_wayland_socket);
  // The login's values replace the session's where both have a key.
  for (const auto& [key, value] : m_login_environment) environment[key] = value;
  // merge adds only the keys not there yet, so a value set above wins over the bus's.
  if (m_bus) environment.merge(m_bus->Environment());
  return environment;
}

std::string PhoshSession::Log() const {
  return "phoc:\n" + ReadWholeFile(m_phoc_log) + "\nphosh:\n" + ReadWholeFile(m_phosh_log) +
         "\nsqueekboard:\n" + ReadWholeFile(m_keyboard_log) + "\npointer:\n" +
         ReadWholeFile(m_pointer_log);
}

void PhoshSession::StartCompositor() {
  const std::string config = RunPath("phoc.ini");
  std::ofstream(config) << kPhocConfig;
  auto environment = Environment();
  // phoc makes this display itself and is no client of it.
  environment.erase("WAYLAND_DISPLAY");
  // wlroots' headless backend, drawn in software; no input devices but the virtual ones.
  environment["WLR_BACKENDS"] = "headless";
  environment["WLR_RENDERER"] = "pixman";
  environment["WLR_LIBINPUT_NO_DEVICES"] = "1";
  m_phoc = Spawn({"/usr/bin/phoc", "-C", config}, EnvironmentWith(environment, {"DISPLAY"}),
                 m_phoc_log);
  const std::string socket = m_bus->runtime_directory() + "/" + m_wayland_socket;
  // A phoc that ends early stops the wait at once instead of after 30 s. The second look at the
  // process is needed because the wait succeeds in either case.
  if (!PollUntil([&] { return std::filesystem::exists(socket) || ProcessGone(m_phoc); }, 30s) ||
      ProcessGone(m_phoc)) {
    throw std::runtime_error("phoc did not start: " + Log());
  }
}

// Before phosh: phosh ends at its start where the seat has no pointer.
void PhoshSession::StartPointer() {
  int commands[2];
  // Close-on-exec keeps both ends out of the other programs started here: a copy of the write end
  // held elsewhere would keep the commands from ever ending.
  if (pipe2(commands, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for the pointer");
  m_pointer = Spawn({VELTRANE_VIRTUAL_POINTER, "--commands-on-3"},
                    EnvironmentWith(Environment(), {"DISPLAY"}), m_pointer_log, commands[0]);
  // The reading end belongs to the child alone from here on.
  close(commands[0]);
  m_pointer_input = commands[1];
  if (!PollUntil([&] { return CountOf(ReadWholeFile(m_pointer_log), "ready\n") == 1; }, 20s)) {
    throw std::runtime_error("the virtual pointer never came: " + Log());
  }
}

void PhoshSession::StartShellAndKeyboard() {
  const auto environment = EnvironmentWith(Environment(), {"DISPLAY"});
  m_phosh = Spawn({"/usr/libexec/phosh", "-U"}, environment, m_phosh_log);
  // Phosh takes the shell's name once its panels are up.
  if (!PollUntil([&] { return HasOwner(m_bus->address(), "org.gnome.Shell") || ProcessGone(m_phosh); },
                 60s, 100ms) ||
      ProcessGone(m_phosh)) {
    throw std::runtime_error("phosh did not come up: " + Log());
  }
  // Its bus name is the one that KeyboardVisible asks, so that call has someone to answer it once
  // the constructor is done.
  m_keyboard = Spawn({"/usr/bin/squeekboard"}, environment, m_keyboard_log);
  if (!PollUntil([&] { return HasOwner(m_bus->address(), "sm.puri.OSK0") || ProcessGone(m_keyboard); },
                 60s, 100ms) ||
      ProcessGone(m_keyboard)) {
    throw std::runtime_error("squeekboard did not come up: " + Log());
  }
}

void PhoshSession::Pointer(const std::string& verb, int x, int y) {
  // The point goes with the size it is measured in: on an upright screen a tap in the middle is
  // "tap 180 360 360 720".
  const std::string line = verb + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                           std::to_string(m_width) + " " + std::to_string(m_height) + "\n";
  if (write(m_pointer_input, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    throw std::runtime_error("the virtual pointer is gone: " + Log());
  }
  // The log keeps the answers to earlier commands, so the third command waits until it holds
  // three.
  ++m_answers;
  if (!PollUntil([&] { return CountOf(ReadWholeFile(m_pointer_log), "ok\n") >= m_answers; },
                 20s, 10ms)) {
    throw std::runtime_error("phoc never took the pointer's " + verb + ": " + Log());
  }
}

void PhoshSession::Tap(int x, int y) { Pointer("tap", x, y); }

void PhoshSession::MoveTo(int x, int y) { Pointer("move", x, y); }

void PhoshSession::Turn(const std::string& transform) {
  const std::string log = RunPath("wlr-randr.log");
  if (RunToEnd({"/usr/bin/wlr-randr", "--output", kOutput, "--transform", transform},
               EnvironmentWith(Environment(), {"DISPLAY"}), log, 20s) != 0) {
    throw std::runtime_error("wlr-randr refused: " + ReadWholeFile(log));
  }
  const bool upright = transform == "normal" || transform == "180";
  // The mode of 720 × 1440 at scale 2 makes 360 × 720 for the pointer, and "90" makes it 720 ×
  // 360. Screenshots are in the output's own pixels, hence the doubled width below: 1440 after
  // "90".
  m_width = upright ? 360 : 720;
  m_height = upright ? 720 : 360;
  // The screenshot has the new shape once phoc draws the turned output.
  if (!PollUntil([&] { return Shoot("turned").width() == m_width * 2; }, 20s, 200ms)) {
    throw std::runtime_error("the screen never turned: " + Log());
  }
}

Screenshot PhoshSession::Shoot(const std::string& name) const {
  // The random number keeps repeated shots of one name apart, such as those Turn takes while it
  // waits.
  const std::string path = RunPath("phosh-" + name + "-" + std::to_string(std::rand()) + ".png");
  const std::string log = RunPath("grim.log");
  if (RunToEnd({"/usr/bin/grim", path}, EnvironmentWith(Environment(), {"DISPLAY"}), log, 20s) !=
      0) {
    throw std::runtime_error("grim took no screenshot: " + ReadWholeFile(log));
  }
  // Left in the run's folder, to be looked at while the test runs.
  return Screenshot(path);
}

std::string PhoshSession::KeyboardLog() const { return ReadWholeFile(m_keyboard_log); }

bool PhoshSession::KeyboardVisible() const {
  // A failed call throws to the caller here, unlike in HasOwner: no answer is not the same as a
  // hidden keyboard.
  const OwnedVariant reply = CallOnce(
      m_bus->address(), "sm.puri.OSK0", "/sm/puri/OSK0", "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", "sm.puri.OSK0", "Visible"), 5000);
  GVariant* boxed = nullptr;
  // The property comes boxed in a variant; g_variant_get hands out a reference of our own, let go
  // once the boolean is read.
  g_variant_get(reply.get(), "(v)", &boxed);
  const bool visible = g_variant_get_boolean(boxed);
  g_variant_unref(boxed);
  return visible;
}

void PhoshSession::Set(const std::string& schema, const std::string& key,
                       const std::string& value) const {
  // The environment names this session's home and bus, so the setting lands here and not in the
  // user's own desktop; the bus must be up by then.
  SetDesktopSetting(Environment(), schema, key, value);
}

}  // namespace veltrane::e2e
