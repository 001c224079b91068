/*
 * Runs a private ibus-daemon with the libpinyin engine for a test, and tells the shared
 * ChineseInputMethod how to read IBus's messages. Construction writes the engine's settings,
 * starts the daemon, repeats the engine command until it takes, and only then attaches the bus
 * monitor; destruction drops the monitor before it stops the daemon. One socket address goes to
 * the daemon, the command-line calls, the monitor and the programs under test, which is how they
 * all meet on the same bus. The version helpers ask the installed ibus command instead and need no
 * daemon object.
 */
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "chinese_input_method.hpp"
#include "input_method_messages.hpp"
#include "processes.hpp"

namespace veltrane::e2e {

namespace {
using namespace std::chrono_literals;

constexpr const char* kContext = "org.freedesktop.IBus.InputContext";

// IBus's purposes and hints are GTK's, number for number.
std::set<std::string> Declared(unsigned purpose, unsigned hints) {
  static const char* const kPurposes[] = {"free-form", "alpha", "digits",  "number",
                                          "phone",     "url",   "email",   "name",
                                          "password",  "pin",   "terminal"};
  std::set<std::string> declared;
  // A purpose past the end of the table adds no word. Purpose 8 with hints 0x802 (bits 1 and 11)
  // gives password, no-spellcheck and private.
  if (purpose < std::size(kPurposes)) declared.insert(kPurposes[purpose]);
  if (hints & (1u << 1)) declared.insert("no-spellcheck");
  if (hints & (1u << 10)) declared.insert("no-emoji");
  if (hints & (1u << 11)) declared.insert("private");
  return declared;
}

std::set<std::string> ContentTypeWords(const BusMessage& content_type) {
  const auto values = content_type.ValuesOf("uint32");
  // The purpose and the hints are taken as the first two uint32 values, in that order; a message
  // with fewer declares nothing.
  if (values.size() < 2) return {};
  return Declared(std::stoul(values[0]), std::stoul(values[1]));
}

class IBus : public ChineseInputMethod {
 public:
  IBus(const std::string& display, const SessionBus& bus, Width width)
      : ChineseInputMethod({.context_interface = kContext,
                            .key_members = {"ProcessKeyEvent"},
                            .cursor_members = {"SetCursorLocation"},
                            .is_declaration = IsIBusContentType,
                            .declared_in = ContentTypeWords}),
        m_address("unix:path=" + ConfigFolder() + "/ibus-socket") {
    // The engine's own settings, in GSettings' keyfile, as its preferences dialog writes them.
    std::filesystem::create_directories(ConfigFolder() + "/glib-2.0/settings");
    // The temporary stream closes at the end of the statement, so the settings are in the file
    // before the daemon starts.
    std::ofstream(ConfigFolder() + "/glib-2.0/settings/keyfile")
        << "[com/github/libpinyin/ibus-libpinyin/libpinyin]\n"
        << "init-chinese=true\n"
        << "init-full=" << (width == Width::kFull ? "true" : "false") << "\n";
    auto environment = OwnEnvironment(display, bus);
    // insert leaves a key that is already there alone, so these two hold only where OwnEnvironment
    // has not set them itself.
    environment.insert({{"GSETTINGS_BACKEND", "keyfile"}, {"IBUS_ADDRESS", m_address}});
    m_environment = EnvironmentWith(environment);
    m_log_path = ConfigFolder() + "/ibus-daemon.log";
    // ibus-daemon ends at once if its parent is process 1, as the test is in its own process
    // namespace; a shell between them stays its parent. The daemon outlives the shell now and
    // then, so the shell hands its own end on to the daemon, and waits for it.
    m_pid = Spawn({"/bin/sh", "-c",
                   "trap 'kill $d; wait $d' TERM; "
                   "/usr/bin/ibus-daemon --panel=disable --address=\"$0\" & d=$!; wait $d",
                   m_address},
                  m_environment, m_log_path);
    // `ibus engine NAME` exits with 1 even where it sets the engine; `ibus engine` tells.
    if (!PollUntil(
            [&] {
              // Both commands write to the same log, and each run truncates it, so the comparison
              // sees only the answer to the second. The 30 s are checked between attempts, so a
              // command that hangs for its own 20 s can carry the wait past them.
              Ibus({"engine", "libpinyin"});
              Ibus({"engine"});
              return ReadWholeFile(ConfigFolder() + "/ibus-command.log") == "libpinyin\n";
            },
            30s, 200ms)) {
      throw std::runtime_error("IBus never took the pinyin engine: " +
                               ReadWholeFile(ConfigFolder() + "/ibus-command.log") + "\n" +
                               ReadWholeFile(m_log_path));
    }
    m_monitor = std::make_unique<BusMonitor>(m_address);
  }
  ~IBus() override {
    m_monitor.reset();
    StopProcess(m_pid);
  }

  std::string Name() const override { return "IBus"; }
  std::map<std::string, std::string> ProgramEnvironment() const override {
    return {{"GTK_IM_MODULE", "ibus"}, {"IBUS_ADDRESS", m_address}};
  }
  std::string WidthKeys() const override { return ""; }

 private:
  // Runs one ibus command to its end with the daemon's environment, whose IBUS_ADDRESS leads it to
  // this daemon. Its output replaces that of the command before.
  int Ibus(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv{"/usr/bin/ibus"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunToEnd(argv, m_environment, ConfigFolder() + "/ibus-command.log", 20s);
  }

  std::string m_address;
  std::vector<std::string> m_environment;
  std::string m_log_path;
  pid_t m_pid = -1;
};
}  // namespace

std::unique_ptr<ChineseInputMethod> StartIBus(const std::string& display, const SessionBus& bus,
                                              ChineseInputMethod::Width width) {
  return std::make_unique<IBus>(display, bus, width);
}

// Compares the parts as numbers, so 1.5.27 counts as later than 1.5.9, which a comparison of text
// would get wrong. Parts that sscanf cannot read stay 0, so an unknown version counts as 0.0.0.
bool IBusIsAtLeast(int major, int minor, int micro) {
  int found[3] = {0, 0, 0};
  std::sscanf(IBusVersion().c_str(), "%d.%d.%d", &found[0], &found[1], &found[2]);
  const int wanted[3] = {major, minor, micro};
  return !std::lexicographical_compare(found, found + 3, wanted, wanted + 3);
}

std::string IBusVersion() {
  // "IBus 1.5.27"
  const std::string printed = RunCommand("/usr/bin/ibus version 2>/dev/null");
  // In the example the space is at 4 and RunCommand has trimmed the newline, so no end is found
  // and the rest, 1.5.27, is returned whole. Output without a space, as when the command is
  // missing, gives an empty string.
  const auto space = printed.find(' ');
  if (space == std::string::npos) return "";
  const auto end = printed.find_first_of(" \n", space + 1);
  return printed.substr(space + 1, end == std::string::npos ? std::string::npos : end - space - 1);
}

}  // namespace veltrane::e2e
