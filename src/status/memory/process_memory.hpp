#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane {

// The most memory of its own the strip's web process may take. One showing a line of reply
// holds about 30 MB.
inline constexpr unsigned long kWebProcessMemoryLimitMegabytes = 1024;

// What the kernel says of a process in its stat file: its parent and the name it runs under.
struct ProcessStat {
  pid_t parent;
  std::string name;
};
std::optional<ProcessStat> ParseProcessStat(std::string_view stat);

// The pages of a statm file that are resident and not backed by a file: the memory the process
// has made for itself.
std::optional<unsigned long> ParseOwnResidentPages(std::string_view statm);

// The web processes that WebKit started for the program, below it however deep (its sandbox
// puts a process or two in between), as `proc` lists them.
std::vector<pid_t> WebProcessesOf(pid_t program, const std::string& proc = "/proc");

// The memory a process has made for itself, in megabytes, if it is still there to be read.
std::optional<unsigned long> OwnResidentMegabytes(pid_t pid, const std::string& proc = "/proc");

}  // namespace veltrane
