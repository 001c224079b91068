/*
 * Adds up chosen fields of /proc/PID/smaps_rollup over a list of processes; the two public
 * functions differ only in the field they name.
 */
#include "memory_use.hpp"

#include <cstdlib>
#include <fstream>
#include <string>

namespace veltrane::e2e {

namespace {

long SumOfRollup(const std::vector<pid_t>& pids, const std::vector<std::string>& keys) {
  long total = 0;
  for (const pid_t pid : pids) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string line; std::getline(rollup, line);) {
      for (const auto& key : keys) {
        // The key must start the line, colon included, so Pss: does not also match Pss_Anon:. atol
        // skips the padding and stops at the unit. A process that has gone adds 0.
        if (line.rfind(key, 0) == 0) total += std::atol(line.c_str() + key.size());
      }
    }
  }
  return total;
}

}  // namespace

long PssKilobytes(const std::vector<pid_t>& pids) { return SumOfRollup(pids, {"Pss:"}); }

long PrivateDirtyKilobytes(const std::vector<pid_t>& pids) {
  return SumOfRollup(pids, {"Private_Dirty:"});
}

}  // namespace veltrane::e2e
