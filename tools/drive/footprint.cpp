/*
 * Adds up physical memory by collecting the page frame numbers of the given processes in one set,
 * so that a shared frame counts where it is first met. For each process, smaps gives the address
 * ranges and pagemap the entries for their pages. The order of the pids therefore decides who is
 * charged for a shared page, but not the total. A process whose pagemap cannot be opened is left
 * out, whereas a single hidden frame number ends the measurement without a result.
 */
#include "footprint.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <unordered_set>

#include "desktop_driver.hpp"

namespace veltrane::e2e {

namespace {

// Bit 63 of a pagemap entry says that the page is in memory. It must be tested first, as the low
// 55 bits are a frame number only then.
constexpr std::uint64_t kPresent = 1ull << 63;
constexpr std::uint64_t kFrameMask = (1ull << 55) - 1;

// What a mapping belongs to, by the file it maps.
std::string KindOf(const std::string& path, const std::string& executable) {
  const auto has = [&](const char* part) { return path.find(part) != std::string::npos; };
  // The first match wins, so a library deleted or replaced on disk while still mapped counts as
  // anonymous, whatever its name.
  if (path.empty() || path[0] == '[' || has("/memfd:") || has("(deleted)")) return "anonymous";
  if (has("libwebkitgtk") || has("libjavascriptcoregtk") || has("WebKit")) return "WebKit";
  if (has("libLLVM") || has("libgallium") || has("/dri/") || has("mesa") || has("libglapi") ||
      has("libEGL") || has("libGL")) {
    return "Mesa and LLVM";
  }
  if (has("libgtk-4") || has("libgtkmm") || has("libgdk") || has("libglib") || has("libgobject") ||
      has("libgio") || has("libpango") || has("libcairo") || has("libharfbuzz") ||
      has("libfreetype") || has("libfontconfig") || has("libglibmm") || has("libgiomm") ||
      has("libsigc")) {
    return "GTK, GLib, Pango, cairo";
  }
  if (path == executable) return "the executable";
  if (has(".so")) return "other libraries";
  return "other files";
}

// One address range, its end exclusive, with its resident size in kilobytes.
struct Mapping {
  std::uintptr_t start = 0, end = 0;
  std::string path;
  long rss = 0;
};

std::vector<Mapping> MappingsOf(pid_t pid) {
  std::vector<Mapping> mappings;
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  std::string line;
  while (std::getline(smaps, line)) {
    const auto dash = line.find('-');
    const auto space = line.find(' ');
    // Only a mapping's header has nothing but hex digits before its first dash, as in "7f00-8f00
    // r-xp"; "Rss:" already fails at its R.
    if (dash != std::string::npos && space != std::string::npos && dash < space &&
        line.find_first_not_of("0123456789abcdef") == dash) {
      Mapping mapping;
      mapping.start = std::stoull(line.substr(0, dash), nullptr, 16);
      mapping.end = std::stoull(line.substr(dash + 1, space - dash - 1), nullptr, 16);
      std::istringstream fields(line);
      std::string field;
      // Skips range, permissions, offset, device and inode. The rest of the line is the path,
      // spaces included, and stays empty for anonymous memory.
      for (int i = 0; i < 5; ++i) fields >> field;
      std::getline(fields >> std::ws, mapping.path);
      mappings.push_back(mapping);
    } else if (line.rfind("Rss:", 0) == 0 && !mappings.empty()) {
      // The figure belongs to the header read last; stol stops before the unit.
      mappings.back().rss = std::stol(line.substr(4));
    }
  }
  return mappings;
}

// The file's own name, the executable as "the executable", anonymous memory by its kind.
std::string MappingName(const std::string& path, const std::string& executable) {
  if (path == executable) return "the executable";
  if (path.empty()) return "[anon]";
  if (path.rfind("/memfd:", 0) == 0) return "[memfd]";
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExecutableOf(pid_t pid) {
  char target[4096];
  const ssize_t length =
      readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), target, sizeof target - 1);
  // readlink writes no terminating zero, so the length bounds the string.
  return length > 0 ? std::string(target, length) : "";
}

}  // namespace

std::optional<Footprint> ResidentFootprint(const std::vector<pid_t>& pids) {
  const long page = sysconf(_SC_PAGESIZE);
  std::unordered_set<std::uint64_t> frames;
  Footprint footprint;
  for (const pid_t pid : pids) {
    const int pagemap = open(("/proc/" + std::to_string(pid) + "/pagemap").c_str(), O_RDONLY);
    if (pagemap < 0) continue;
    const std::string executable = ExecutableOf(pid);
    auto& kinds = footprint.kilobytes_by_process[ProcessName(pid) + " " + std::to_string(pid)];
    // Without a pid here, processes of the same name add up under one part.
    const std::string part = pid == pids.front() ? "window" : ProcessName(pid);
    for (const Mapping& mapping : MappingsOf(pid)) {
      if (mapping.rss == 0) continue;  // a reservation, perhaps gigabytes, with nothing in it
      // One 64-bit entry per page: with 4096-byte pages, 0x1000 to 0x5000 takes 4 entries, read
      // from byte 8 of pagemap.
      std::vector<std::uint64_t> entries((mapping.end - mapping.start) / page);
      const ssize_t bytes = pread(pagemap, entries.data(), entries.size() * sizeof entries[0],
                                  static_cast<off_t>(mapping.start / page * sizeof entries[0]));
      if (bytes <= 0) continue;
      long added = 0;
      // Goes by the bytes actually read, since pread may return fewer than asked.
      for (std::size_t i = 0; i < static_cast<std::size_t>(bytes) / sizeof entries[0]; ++i) {
        if ((entries[i] & kPresent) == 0) continue;
        const std::uint64_t frame = entries[i] & kFrameMask;
        if (frame == 0) {  // the kernel hides frame numbers from all but root
          close(pagemap);
          return std::nullopt;
        }
        // insert reports true only for a frame that no earlier mapping or process held.
        if (frames.insert(frame).second) ++added;
      }
      if (added > 0) {
        kinds[KindOf(mapping.path, executable)] += added * page / 1024;
        footprint.kilobytes_by_mapping[part + ": " + MappingName(mapping.path, executable)] +=
            added * page / 1024;
      }
    }
    close(pagemap);
  }
  footprint.kilobytes = static_cast<long>(frames.size()) * page / 1024;
  return footprint;
}

}  // namespace veltrane::e2e
