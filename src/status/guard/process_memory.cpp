/*
 * Finds the web processes that descend from a given program and measures the memory each holds for
 * itself, reading the text files of a proc-style folder. The search takes one listing of processes
 * and their parents, then climbs from each candidate towards the program. Both parsers work on
 * plain text and yield nothing for malformed input, so a process that vanishes between two reads
 * is simply left out.
 */
#include "status/guard/process_memory.hpp"

#include <dirent.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

namespace veltrane {

namespace {

// What WebKit's web process runs as, cut to the kernel's 15 characters.
constexpr std::string_view kWebProcessName = "WebKitWebProces";

// A file that cannot be opened reads as empty text, which both parsers turn into nothing.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Moves the view past the number it read, so repeated calls walk through the fields in order.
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
  // With "42 (a) b) S 7", the last bracket gives the name "a) b" and the parent 7.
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
  // The values are unsigned, so a larger third field would wrap the subtraction round to a huge
  // count.
  if (!file_backed || *file_backed > *resident) return std::nullopt;
  return *resident - *file_backed;
}

std::vector<pid_t> WebProcessesOf(pid_t program, const std::string& proc) {
  std::map<pid_t, ProcessStat> processes;
  const auto close = [](DIR* directory) { closedir(directory); };
  const std::unique_ptr<DIR, decltype(close)> listing(opendir(proc.c_str()), close);
  if (!listing) return {};
  while (const dirent* entry = readdir(listing.get())) {
    const std::string_view name = entry->d_name;
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    // Only names that are numbers to their last character are processes; "self" is skipped.
    if (error != std::errc() || end != name.data() + name.size()) continue;
    if (auto stat = ParseProcessStat(ReadFile(proc + "/" + std::string(name) + "/stat"))) {
      processes.emplace(pid, std::move(*stat));
    }
  }
  std::vector<pid_t> found;
  for (const auto& [pid, stat] : processes) {
    if (stat.name != kWebProcessName) continue;
    // Up the chain of parents; a chain that loops or leaves the listing ends the climb.
    pid_t above = stat.parent;
    // The step limit ends a loop of parents, which could arise as the entries are read at
    // different moments.
    for (std::size_t steps = 0; steps < processes.size() && above != program; ++steps) {
      const auto parent = processes.find(above);
      if (parent == processes.end()) break;
      above = parent->second.parent;
    }
    if (above == program) found.push_back(pid);
  }
  return found;
}

std::optional<unsigned long> OwnResidentMegabytes(pid_t pid, const std::string& proc) {
  const auto pages = ParseOwnResidentPages(ReadFile(proc + "/" + std::to_string(pid) + "/statm"));
  if (!pages) return std::nullopt;
  const auto page_size = static_cast<unsigned long>(sysconf(_SC_PAGESIZE));
  // Rounds down: 25,599 pages of 4096 bytes give 99.
  return *pages * page_size / (1024 * 1024);
}

}  // namespace veltrane
