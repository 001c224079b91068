#pragma once

// Processes of a test's own: starting them, waiting on them, the folder they write in.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace veltrane::e2e {

std::string RunCommand(const std::string& command);

// Starts the program with that environment, its input from /dev/null and its output, both
// streams, into the file; `pass_fd`, when given, reaches it as its descriptor 3. Throws if it
// cannot be started.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const std::string& output_path, int pass_fd = -1);
// Runs the program to its end, as Spawn starts it; returns its exit status, or -1 if it did not
// exit normally within the timeout (it is stopped then).
int RunToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
             const std::string& output_path, std::chrono::milliseconds timeout);
// This process's environment with the overrides, less WAYLAND_DISPLAY and the names removed.
std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& overrides,
                                         const std::vector<std::string>& removed = {});

// A folder of this process's own under TMPDIR, removed with its contents when the process ends.
const std::string& RunDirectory();
// A path in it.
std::string RunPath(const std::string& stem);

// Checks the condition every interval until it holds or the timeout passes; returns whether it
// held.
bool PollUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
               std::chrono::milliseconds interval = std::chrono::milliseconds(50));

// What the child writes to the pipe up to its first newline, or "" if none comes in time.
std::string FirstLineFrom(int fd, std::chrono::steady_clock::time_point deadline);
std::string ReadWholeFile(const std::string& path);

// Stops the process (SIGTERM, then SIGKILL if it is still there 10 s on) and reaps it.
void StopProcess(pid_t pid);

pid_t ParentOf(pid_t pid);
// Every process there is, and those whose parent is the one given.
std::vector<pid_t> AllProcesses();
std::vector<pid_t> ChildrenOf(pid_t parent);
bool ProcessGone(pid_t pid);

// Waits until every one of the processes has exited; returns whether they all did in time.
bool WaitUntilGone(const std::vector<pid_t>& pids, std::chrono::milliseconds timeout);

// The process name as the kernel keeps it (at most 15 characters).
std::string ProcessName(pid_t pid);

}  // namespace veltrane::e2e
