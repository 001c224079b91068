/*
 * Starts, watches and stops processes for the tests, and keeps the temporary folder they write in.
 * Spawn is the base: RunToEnd adds a time limit to it, and StopProcess ends and reaps a child.
 * What is known of a running process comes from text under /proc, where StatAfterName serves both
 * ParentOf and ProcessGone. PollUntil is the wait loop that RunToEnd, WaitUntilGone and, without a
 * pidfd, StopProcess share.
 */
#include "processes.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace veltrane::e2e {

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const std::string& output_path, int pass_fd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  // The actions run in the order they were added, so descriptor 1 must already be the output file
  // when 2 is made a copy of it.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // The copy is not close-on-exec, so it reaches the program even where pass_fd itself would be
  // closed.
  if (pass_fd >= 0) posix_spawn_file_actions_adddup2(&actions, pass_fd, 3);
  std::vector<char*> args, env;
  // These pointers lead into the caller's strings, which outlive the call; posix_spawn does not
  // write to them, and the cast only meets its signature.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& e : environment) env.push_back(const_cast<char*>(e.c_str()));
  env.push_back(nullptr);
  pid_t pid = -1;
  // PATH is not searched, so argv must not be empty and its first entry has to be a path. A
  // failure comes back as the return value.
  const int error = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("cannot start " + argv[0]);
  return pid;
}

int RunToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
             const std::string& output_path, std::chrono::milliseconds timeout) {
  const pid_t pid = Spawn(argv, environment, output_path);
  int status = 0;
  // The look that finds the child ended also reaps it, so only a child that ran out of time is
  // left for StopProcess.
  const bool ended = PollUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, timeout,
                               std::chrono::milliseconds(10));
  if (!ended) {
    StopProcess(pid);
    return -1;
  }
  // Death by a signal gives -1 as well, so a caller cannot tell it from a timeout.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& overrides,
                                         const std::vector<std::string>& removed) {
  std::map<std::string, std::string> all;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const auto equals = entry.find('=');
    if (equals != std::string::npos) all[entry.substr(0, equals)] = entry.substr(equals + 1);
  }
  // Names are removed before the overrides go in, so an override wins: a caller that passes
  // WAYLAND_DISPLAY still gets it.
  all.erase("WAYLAND_DISPLAY");
  for (const auto& name : removed) all.erase(name);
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
  // The name may itself hold spaces and brackets, so the last bracket ends it: from 12 (a) b) S 7
  // the rest is S 7.
  const auto close = line.rfind(')');
  if (close == std::string::npos || line.size() <= close + 2) return "";
  return line.substr(close + 2);
}

}  // namespace

// Gives -1 once the process is gone: with nothing to read, the first value stays.
pid_t ParentOf(pid_t pid) {
  std::istringstream rest(StatAfterName(pid));
  char state;
  pid_t parent = -1;
  rest >> state >> parent;
  return parent;
}

std::string FirstLineFrom(int fd, std::chrono::steady_clock::time_point deadline) {
  std::string text;
  pollfd readable{fd, POLLIN, 0};
  while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    // Waits in steps of 100 ms, so the deadline can be overrun by about that much.
    if (poll(&readable, 1, 100) <= 0) continue;
    char chunk[256];
    const ssize_t got = read(fd, chunk, sizeof chunk);
    // End of file or an error ends the wait, and text without a newline then counts as no line.
    // What a chunk holds beyond the newline is dropped, so a second call cannot be relied on for
    // the next line.
    if (got <= 0) break;
    text.append(chunk, static_cast<std::size_t>(got));
  }
  const auto newline = text.find('\n');
  return newline == std::string::npos ? "" : text.substr(0, newline);
}

// A file that cannot be opened reads as empty, with no error.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

const std::string& RunDirectory() {
  struct Owned {
    Owned() {
      const char* base = std::getenv("TMPDIR");
      std::string pattern = std::string(base && *base ? base : "/tmp") + "/veltrane-test-XXXXXX";
      // mkdtemp writes the chosen name into the pattern itself, which is then the folder's path.
      if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make " + pattern);
      path = pattern;
    }
    ~Owned() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
    std::string path;
  };
  // Made on the first call and removed when static objects are destroyed; a process that is killed
  // or leaves by _exit does not get that far.
  static const Owned directory;
  return directory.path;
}

// The command goes through the shell, so it may quote and redirect. Its exit status is dropped,
// and newlines and spaces at the end of its output are trimmed.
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

std::string RunPath(const std::string& stem) { return RunDirectory() + "/" + stem; }

void StopProcess(pid_t pid) {
  // kill would take 0 or a negative number for a group of processes, so a pid that was never set
  // must stop here.
  if (pid <= 0) return;
  // Opened before the signal, so that it names this process however soon it ends.
  const int ended = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  kill(pid, SIGTERM);
  // A process whose main loop is stuck never handles SIGTERM; a test's end must not wait on it.
  pollfd exit_seen{ended, POLLIN, 0};
  // A pidfd becomes readable as soon as the process ends, reaped or not. Where none could be
  // opened, ProcessGone is polled for the same 10 s.
  const bool gone = ended >= 0 ? poll(&exit_seen, 1, 10000) == 1
                               : PollUntil([pid] { return ProcessGone(pid); },
                                           std::chrono::seconds(10), std::chrono::milliseconds(20));
  if (ended >= 0) close(ended);
  if (!gone) kill(pid, SIGKILL);
  // Blocks until the child is reaped; for a process that is not a child of this one it fails at
  // once.
  waitpid(pid, nullptr, 0);
}

bool PollUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
               std::chrono::milliseconds interval) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The condition comes before the clock, so it is tried at least once even with a timeout of 0,
  // and again after the last sleep.
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(interval);
  }
  return true;
}

std::vector<pid_t> AllProcesses() {
  std::vector<pid_t> pids;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    // Only names made of digits alone are processes. The list is a snapshot: a pid in it may have
    // gone by the time it is used.
    if (name.find_first_not_of("0123456789") == std::string::npos) pids.push_back(std::stoi(name));
  }
  return pids;
}

std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> children;
  for (const pid_t pid : AllProcesses()) {
    if (ParentOf(pid) == parent) children.push_back(pid);
  }
  return children;
}

// A zombie has ended and only waits to be reaped, so it counts as gone; otherwise a wait would
// hang on a parent that is slow to collect it.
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

}  // namespace veltrane::e2e
