#include "status/memory/process_memory.hpp"

#include <dirent.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>

namespace veltrane {

namespace {

// What WebKit's web process runs as, cut to the kernel's 15 characters.
constexpr std::string_view kWebProcessName = "WebKitWebProces";

std::string ReadFile(const std::string& path) {
  std::ifstream file(path);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::optional<unsigned long> NextNumber(std::string_view& text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  unsigned long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return value;
}

}  // namespace

std::optional<ProcessStat> ParseProcessStat(std::string_view stat) {
  // "pid (name) state ppid ...": the name may hold spaces and brackets of its own, so it ends
  // at the last ')'.
  const auto open = stat.find('(');
  const auto close = stat.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open ||
      close + 4 > stat.size()) {
    return std::nullopt;
  }
  std::string_view rest = stat.substr(close + 4);  // past ") S "
  const auto parent = NextNumber(rest);
  if (!parent) return std::nullopt;
  return ProcessStat{static_cast<pid_t>(*parent),
                     std::string(stat.substr(open + 1, close - open - 1))};
}

std::optional<unsigned long> ParseOwnResidentPages(std::string_view statm) {
  const auto size = NextNumber(statm);
  const auto resident = size ? NextNumber(statm) : std::nullopt;
  const auto file_backed = resident ? NextNumber(statm) : std::nullopt;
  if (!file_backed || *file_backed > *resident) return std::nullopt;
  return *resident - *file_backed;
}

namespace {

std::vector<pid_t> NumberedEntries(const std::string& folder) {
  std::vector<pid_t> numbers;
  const auto close = [](DIR* directory) { closedir(directory); };
  const std::unique_ptr<DIR, decltype(close)> listing(opendir(folder.c_str()), close);
  if (!listing) return numbers;
  while (const dirent* entry = readdir(listing.get())) {
    const std::string_view name = entry->d_name;
    pid_t number = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
    if (error == std::errc() && end == name.data() + name.size()) numbers.push_back(number);
  }
  return numbers;
}

// The children of a process, from what each of its threads started; nothing if the kernel
// keeps no such list.
std::optional<std::vector<pid_t>> ChildrenOf(pid_t pid, const std::string& proc) {
  const std::string tasks = proc + "/" + std::to_string(pid) + "/task";
  std::optional<std::vector<pid_t>> children;
  for (const pid_t task : NumberedEntries(tasks)) {
    std::ifstream list(tasks + "/" + std::to_string(task) + "/children");
    if (!list) continue;
    if (!children) children.emplace();
    for (pid_t child = 0; list >> child;) children->push_back(child);
  }
  return children;
}

bool IsWebProcess(pid_t pid, const std::string& proc) {
  const auto stat = ParseProcessStat(ReadFile(proc + "/" + std::to_string(pid) + "/stat"));
  return stat && stat->name == kWebProcessName;
}

// Every process, climbing from each web process to its parents: for a kernel without lists of
// children, at the price of reading all of them.
std::vector<pid_t> WebProcessesByParents(pid_t program, const std::string& proc) {
  std::map<pid_t, ProcessStat> processes;
  for (const pid_t pid : NumberedEntries(proc)) {
    if (auto stat = ParseProcessStat(ReadFile(proc + "/" + std::to_string(pid) + "/stat"))) {
      processes.emplace(pid, std::move(*stat));
    }
  }
  std::vector<pid_t> found;
  for (const auto& [pid, stat] : processes) {
    if (stat.name != kWebProcessName) continue;
    // A chain that loops or leaves the listing ends the climb.
    pid_t above = stat.parent;
    for (std::size_t steps = 0; steps < processes.size() && above != program; ++steps) {
      const auto parent = processes.find(above);
      if (parent == processes.end()) break;
      above = parent->second.parent;
    }
    if (above == program) found.push_back(pid);
  }
  return found;
}

}  // namespace

std::vector<pid_t> WebProcessesOf(pid_t program, const std::string& proc) {
  // Down from the program: a handful of small reads, where the whole listing is hundreds.
  std::vector<pid_t> found;
  std::vector<pid_t> below{program};
  std::set<pid_t> seen{program};
  while (!below.empty()) {
    const pid_t pid = below.back();
    below.pop_back();
    const auto children = ChildrenOf(pid, proc);
    if (!children) {
      if (pid == program) return WebProcessesByParents(program, proc);
      continue;  // gone on the way down
    }
    for (const pid_t child : *children) {
      if (!seen.insert(child).second) continue;
      if (IsWebProcess(child, proc)) found.push_back(child);
      below.push_back(child);
    }
  }
  return found;
}

std::optional<unsigned long> OwnResidentMegabytes(pid_t pid, const std::string& proc) {
  const auto pages = ParseOwnResidentPages(ReadFile(proc + "/" + std::to_string(pid) + "/statm"));
  if (!pages) return std::nullopt;
  const auto page_size = static_cast<unsigned long>(sysconf(_SC_PAGESIZE));
  return *pages * page_size / (1024 * 1024);
}

}  // namespace veltrane
