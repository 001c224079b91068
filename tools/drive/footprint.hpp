#pragma once

// The resident footprint of a process tree: each physical page that its processes hold counted
// once, however many of them map it. Unlike PSS it does not fall when another program on the
// machine maps the same libraries. Read from /proc/PID/pagemap, whose frame numbers only root
// may see.

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::e2e {

struct Footprint {
  long kilobytes = 0;
  // Per process (its name and pid) and kind of mapping ("WebKit", "Mesa and LLVM", ...), the
  // pages that it is the first in the tree to hold.
  std::map<std::string, std::map<std::string, long>> kilobytes_by_process;
  // The same pages by the process's part ("window" for the first one given, the others by
  // name) and what the mapping maps: a library's or a file's name, or "[heap]", "[anon]" and the
  // like. Two trees compare mapping by mapping, whatever their pids.
  std::map<std::string, long> kilobytes_by_mapping;
};

// Nothing when the frame numbers cannot be read (not root).
std::optional<Footprint> ResidentFootprint(const std::vector<pid_t>& pids);

}  // namespace veltrane::e2e
