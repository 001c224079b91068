/*
 * Runs Fcitx 5 with pinyin as a child process on the test's session bus. The constructor writes
 * the settings, starts the engine, attaches the bus monitor and returns once the engine's name has
 * an owner. The free functions go to the base class as part of its protocol: they pick out the
 * message that declares a field's purpose and turn its capability bits into words.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "chinese_input_method.hpp"
#include "input_method_messages.hpp"
#include "processes.hpp"
#include "session_bus.hpp"

namespace veltrane::e2e {

namespace {
using namespace std::chrono_literals;

constexpr const char* kContext = "org.fcitx.Fcitx.InputContext1";
// Must stay the same key as the one written to fullwidth.conf below, or the switch to full width
// does nothing.
constexpr const char* kFullWidthKeys = "shift+space";

// Fcitx's capability flags that GTK's purposes and hints become.
std::set<std::string> Declared(unsigned long long capability) {
  const std::pair<int, const char*> kFlags[] = {
      {3, "password"}, {8, "digits"}, {13, "phone"}, {14, "number"}, {17, "no-spellcheck"}};
  std::set<std::string> declared;
  for (const auto& [bit, name] : kFlags) {
    // The flags form a 64-bit number, hence the unsigned long long shift. Bits outside the table
    // are ignored: 8 gives "password", and 264, bits 3 and 8, ends up as "pin".
    if (capability & (1ull << bit)) declared.insert(name);
  }
  // A PIN is a password of digits.
  if (declared.count("password") && declared.count("digits")) {
    declared.erase("password");
    declared.erase("digits");
    declared.insert("pin");
  }
  return declared;
}

bool IsCapability(const BusMessage& message) { return message.member == "SetCapability"; }

// The first 64-bit value is the flags; a message without one declares nothing.
std::set<std::string> CapabilityWords(const BusMessage& capability) {
  const auto values = capability.ValuesOf("uint64");
  return values.empty() ? std::set<std::string>{} : Declared(std::stoull(values[0]));
}

void Write(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream file(path);
  file << text;
  // Flushed before the check, so that a full disk or a refused write is reported here.
  if (!file.flush()) throw std::runtime_error("cannot write " + path);
}

class Fcitx5 : public ChineseInputMethod {
 public:
  Fcitx5(const std::string& display, const SessionBus& bus, Width width)
      : ChineseInputMethod({.context_interface = kContext,
                            .key_members = {"ProcessKeyEvent", "ProcessKeyEventBatch"},
                            .cursor_members = {"SetCursorRect", "SetCursorRectV2"},
                            .is_declaration = IsCapability,
                            .declared_in = CapabilityWords}),
        m_width(width) {
    // A Chinese user's setup, as its configuration tool writes it: pinyin beside the keyboard,
    // on from the start, and full width on its usual key.
    Write(ConfigFolder() + "/fcitx5/profile",
          "[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=pinyin\n\n"
          "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n"
          "[Groups/0/Items/1]\nName=pinyin\nLayout=\n\n[GroupOrder]\n0=Default\n");
    // The settings have to be in place before Spawn, because the engine reads them as it starts.
    Write(ConfigFolder() + "/fcitx5/config", "[Behavior]\nActiveByDefault=True\n");
    Write(ConfigFolder() + "/fcitx5/conf/fullwidth.conf", "[Hotkey]\n0=Shift+space\n");
    m_log_path = ConfigFolder() + "/fcitx5.log";
    // Its Wayland and tray front ends have nothing to serve in an X session of the test's.
    m_pid = Spawn({"/usr/bin/fcitx5", "--disable=wayland,waylandim,kimpanel,notificationitem"},
                  EnvironmentWith(OwnEnvironment(display, bus)), m_log_path);
    m_monitor = std::make_unique<BusMonitor>(bus.address());
    if (!PollUntil(
            [&] {
              // The reply contains "true" once the name has an owner. Error text lands in the same
              // output and does not match, so a failed call is simply tried again.
              return RunCommand("gdbus call --address '" + bus.address() +
                                "' --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus"
                                " --method org.freedesktop.DBus.NameHasOwner org.fcitx.Fcitx5"
                                " 2>&1")
                         .find("true") != std::string::npos;
            },
            30s, 200ms)) {
      throw std::runtime_error("Fcitx 5 never came on the bus: " + ReadWholeFile(m_log_path));
    }
  }
  ~Fcitx5() override {
    // The monitor goes first, while the engine is still running.
    m_monitor.reset();
    StopProcess(m_pid);
  }

  std::string Name() const override { return "Fcitx5"; }
  std::map<std::string, std::string> ProgramEnvironment() const override {
    return {{"GTK_IM_MODULE", "fcitx"}};
  }
  // The engine starts in half width, so one press switches it and half width needs none.
  std::string WidthKeys() const override { return m_width == Width::kFull ? kFullWidthKeys : ""; }

 private:
  Width m_width;
  std::string m_log_path;
  pid_t m_pid = -1;
};
}  // namespace

std::unique_ptr<ChineseInputMethod> StartFcitx5(const std::string& display, const SessionBus& bus,
                                                ChineseInputMethod::Width width) {
  return std::make_unique<Fcitx5>(display, bus, width);
}

}  // namespace veltrane::e2e
