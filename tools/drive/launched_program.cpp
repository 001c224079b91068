/*
 * Finds a program that something else started, by comparing /proc exe links and following parent
 * links up to this process, and ends its whole tree on destruction. The constructor polls
 * DescendantsRunning until a match appears and keeps the first; from then on m_pid is the root
 * from which Tree gathers processes.
 */
#include "launched_program.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "processes.hpp"

namespace veltrane::e2e {

namespace {

// A process is not its own descendant here. ParentOf gives -1 for a process that has gone, which
// ends the walk, and the 64 steps bound it while processes come and go.
bool DescendsFrom(pid_t pid, pid_t ancestor) {
  for (int depth = 0; pid > 1 && depth < 64; ++depth) {
    pid = ParentOf(pid);
    if (pid == ancestor) return true;
  }
  return false;
}

}  // namespace

std::vector<pid_t> DescendantsRunning(const std::string& executable) {
  // The exe link names the resolved file, so symlinks in the wanted path must be resolved before
  // the two can match.
  const auto wanted = std::filesystem::weakly_canonical(executable);
  std::vector<pid_t> found;
  for (const pid_t pid : AllProcesses()) {
    // Links of other users' processes, or of ones just ended, cannot be read; the error code lets
    // them be skipped without a throw.
    std::error_code unreadable;
    const auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe",
                                                   unreadable);
    if (!unreadable && exe == wanted && !ProcessGone(pid) && DescendsFrom(pid, getpid())) {
      found.push_back(pid);
    }
  }
  return found;
}

LaunchedProgram::LaunchedProgram(const std::string& executable,
                                 std::chrono::milliseconds timeout) {
  std::vector<pid_t> running;
  PollUntil([&] { return !(running = DescendantsRunning(executable)).empty(); }, timeout,
            std::chrono::milliseconds(20));
  if (running.empty()) throw std::runtime_error(executable + " was never started");
  m_pid = running.front();
}

std::vector<pid_t> LaunchedProgram::Tree() const {
  std::vector<pid_t> tree{m_pid};
  for (const pid_t pid : AllProcesses()) {
    if (DescendsFrom(pid, m_pid)) tree.push_back(pid);
  }
  return tree;
}

LaunchedProgram::~LaunchedProgram() {
  // Gathered before the signal: once the program dies its children get another parent and can no
  // longer be traced to m_pid.
  const auto tree = Tree();
  kill(m_pid, SIGTERM);
  using namespace std::chrono_literals;
  // Orphans come to this process, a subreaper: reap whatever has ended.
  PollUntil(
      [&] {
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        return std::all_of(tree.begin(), tree.end(), ProcessGone);
      },
      10s, 20ms);
  for (const pid_t pid : tree) kill(pid, SIGKILL);
}

}  // namespace veltrane::e2e
