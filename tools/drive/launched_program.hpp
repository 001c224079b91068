#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace veltrane::e2e {

// A program that the desktop started for the test (from its desktop entry, say), found among
// this process's descendants by its executable; stopped, with everything below it, on
// destruction.
class LaunchedProgram {
 public:
  // Waits for one to run; throws if none does in time.
  LaunchedProgram(const std::string& executable, std::chrono::milliseconds timeout);
  ~LaunchedProgram();
  LaunchedProgram(const LaunchedProgram&) = delete;
  LaunchedProgram& operator=(const LaunchedProgram&) = delete;

  pid_t pid() const { return m_pid; }
  // The program and every process below it.
  std::vector<pid_t> Tree() const;

 private:
  pid_t m_pid = -1;
};

// Every process that runs the executable and descends from this one.
std::vector<pid_t> DescendantsRunning(const std::string& executable);

}  // namespace veltrane::e2e
