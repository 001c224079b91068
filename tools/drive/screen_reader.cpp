/*
 * Runs Orca in a home and configuration of its own and learns what it does solely from its debug
 * log. The constructor writes the speech settings and turns screen-reader mode on before it starts
 * Orca, then waits for the first announcement. The queries keep no position in the log: each call
 * reads it again from the top, and the waiting ones do so at every poll. On destruction Orca is
 * killed first, then whatever still carries its home in the environment.
 */
#include "screen_reader.hpp"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace veltrane::e2e {

namespace {

// Ends with the quote that opens the utterance, so the text that follows the mark starts with the
// first spoken character.
constexpr const char* kSpeechMark = "SPEECH OUTPUT: '";

void Write(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// Processes that Orca left behind (speech-dispatcher starts itself as a daemon), known by the
// home of this reader in their environment.
std::vector<pid_t> ProcessesWithHome(const std::string& home) {
  std::vector<pid_t> found;
  // Compared with a whole variable, so a home whose path merely begins with this one does not
  // match.
  const std::string needle = "HOME=" + home;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // The variables in this file are separated by NUL bytes. If it cannot be read, because the
    // process has gone or belongs to another user, the loop finds nothing and the process is
    // skipped.
    std::ifstream environ(entry.path() / "environ", std::ios::binary);
    std::string variable;
    while (std::getline(environ, variable, '\0')) {
      if (variable == needle) {
        found.push_back(std::stoi(name));
        break;
      }
    }
  }
  return found;
}

}  // namespace

ScreenReader::ScreenReader(const std::string& display, const SessionBus& bus,
                           const std::string& launcher) {
  const std::filesystem::path root =
      std::filesystem::path(RunDirectory()) / ("screen-reader-" + std::to_string(std::rand()));
  m_home = (root / "home").string();
  m_log_path = (root / "orca-debug.log").string();
  // No sound card here: speech goes to libao's null driver, without which espeak-ng hangs.
  Write(root / "config" / "speech-dispatcher" / "speechd.conf", "AudioOutputMethod \"libao\"\n");
  Write(std::filesystem::path(m_home) / ".libao", "default_driver=null\n");
  std::filesystem::create_directories(root / "data");
  std::filesystem::create_directories(root / "cache");

  auto environment = bus.Environment();
  // merge adds only the keys that are missing: where the bus's environment already has one of
  // these, the bus's value stays.
  environment.merge(
      std::map<std::string, std::string>{{"DISPLAY", display},
                                         {"HOME", m_home},
                                         {"XDG_CONFIG_HOME", (root / "config").string()},
                                         {"XDG_DATA_HOME", (root / "data").string()},
                                         {"XDG_CACHE_HOME", (root / "cache").string()},
                                         {"LC_ALL", "C.UTF-8"},
                                         {"LANGUAGE", ""},
                                         {"GDK_BACKEND", "x11"}});
  std::string settings = "env";
  // Each pair is quoted for the shell, so that a value with spaces stays one argument of env.
  // gsettings thus gets the same variables as Orca does below.
  for (const auto& [key, value] : environment) settings += " '" + key + "=" + value + "'";
  RunCommand(settings +
             " gsettings set org.gnome.desktop.a11y.applications screen-reader-enabled true "
             ">/dev/null 2>&1");
  bus.TurnOnScreenReaderMode();

  // The system's Python: Orca's modules are installed for it.
  m_pid = Spawn({"/usr/bin/python3", launcher, m_log_path}, EnvironmentWith(environment),
                (root / "orca-output.log").string());
  // The phrase is matched in English, which the C.UTF-8 locale above provides for.
  if (WaitToSpeak("Screen reader on", std::chrono::seconds(30)) < 0) {
    std::ifstream output(root / "orca-output.log");
    const std::string said((std::istreambuf_iterator<char>(output)),
                           std::istreambuf_iterator<char>());
    throw std::runtime_error("Orca did not start: " + said);
  }
}

ScreenReader::~ScreenReader() {
  if (m_pid > 0) {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
  // Listed only after Orca has been reaped, so that it cannot start another process once the list
  // is made.
  const std::vector<pid_t> left = ProcessesWithHome(m_home);
  for (const pid_t pid : left) kill(pid, SIGKILL);
  WaitUntilGone(left, std::chrono::seconds(5));
}

// True means only that no failed grab is in the log so far, which also holds for a log that is
// still empty.
bool ScreenReader::HasItsModifierKey() const {
  std::ifstream log(m_log_path);
  for (std::string line; std::getline(log, line);) {
    if (line.find("Grab id for Insert: 0") != std::string::npos) return false;
  }
  return true;
}

std::vector<std::string> ScreenReader::Spoken() const {
  std::vector<std::string> spoken;
  std::ifstream log(m_log_path);
  std::string line;
  while (std::getline(log, line)) {
    const auto start = line.find(kSpeechMark);
    if (start == std::string::npos) continue;
    // Orca writes the voice after the utterance: "SPEECH OUTPUT: 'words'{'established': ...}",
    // with or without a space before the brace.
    const std::string rest = line.substr(start + std::string(kSpeechMark).size());
    // npos is the largest value, so min picks whichever ending is present. For "OK'
    // {'established'..." the first search fails, the second gives 2, and "OK" is kept.
    auto end = std::min(rest.find("'{"), rest.find("' {"));
    // Without a voice the last quote closes the utterance, so an apostrophe within it survives:
    // "don't'" gives 5 and so "don't". With no quote at all, the rest of the line is taken.
    if (end == std::string::npos) end = rest.rfind('\'');
    spoken.push_back(rest.substr(0, end));
  }
  return spoken;
}

bool ScreenReader::WaitUntilCaughtUp(std::chrono::milliseconds timeout) const {
  const auto caught_up = [this] {
    // As Orca 43 to 51 write their queue: an event is queued, then dequeued, pruned in a flood
    // or dropped from a hung program; its handling opens with "vvvvv" and closes with "^^^^^".
    long queued = 0, taken = 0, opened = 0, closed = 0;
    std::ifstream log(m_log_path);
    for (std::string line; std::getline(log, line);) {
      if (line.find("EVENT MANAGER: Queueing ") != std::string::npos) ++queued;
      if (line.find("EVENT MANAGER: Dequeued ") != std::string::npos ||
          (line.find("EVENT MANAGER: Pruning ") != std::string::npos &&
           line.find("Pruning event queue") == std::string::npos) ||
          line.find("EVENT MANAGER: Dropping ") != std::string::npos) {
        ++taken;
      }
      if (line.find("vvvvv") != std::string::npos) ++opened;
      if (line.find("^^^^^") != std::string::npos) ++closed;
    }
    // Both halves are needed: an event that has left the queue but is still being handled makes
    // the first true while the second is not. With 3 queued and 2 taken, the wait goes on.
    return taken >= queued && closed >= opened;
  };
  return PollUntil(caught_up, timeout, std::chrono::milliseconds(50));
}

// The index counts utterances as Spoken returns them, so passing the result plus one as `from`
// looks for a later one. A `from` past the end simply waits for more speech.
int ScreenReader::WaitToSpeak(const std::string& text, std::chrono::milliseconds timeout,
                              std::size_t from) const {
  int found = -1;
  PollUntil(
      [&] {
        const std::vector<std::string> spoken = Spoken();
        for (std::size_t i = from; i < spoken.size(); ++i) {
          if (spoken[i].find(text) != std::string::npos) {
            found = static_cast<int>(i);
            return true;
          }
        }
        return false;
      },
      timeout, std::chrono::milliseconds(50));
  return found;
}

}  // namespace veltrane::e2e
