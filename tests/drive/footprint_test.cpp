// The footprint reader of the benchmark: a page that two processes share counts once, and the
// pages that a process touched count. What the benchmark makes of it is not covered here.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "footprint.hpp"

namespace veltrane::e2e {
namespace {

constexpr long kBlockKilobytes = 64 * 1024;

TEST(ResidentFootprint, APageThatTwoProcessesShareCountsOnce) {
  if (geteuid() != 0) GTEST_SKIP() << "only root sees the frame numbers";
  std::vector<char> block(kBlockKilobytes * 1024, 1);  // written, so resident
  const auto alone = ResidentFootprint({getpid()});
  ASSERT_TRUE(alone.has_value());
  EXPECT_GE(alone->kilobytes, kBlockKilobytes) << "the touched block is not counted";

  // A child shares every page of the parent until one of them writes to it.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    const char byte = 1;
    if (write(ready[1], &byte, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  const auto both = ResidentFootprint({getpid(), child});
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(ready[0]);
  close(ready[1]);

  ASSERT_TRUE(both.has_value());
  EXPECT_LT(both->kilobytes, alone->kilobytes + kBlockKilobytes / 4)
      << "the shared block was counted twice";
  long in_child = 0;
  for (const auto& [process, kinds] : both->kilobytes_by_process) {
    if (process.find(std::to_string(child)) != std::string::npos) {
      for (const auto& [kind, kilobytes] : kinds) in_child += kilobytes;
    }
  }
  EXPECT_LT(in_child, kBlockKilobytes / 4) << "the child was charged with the parent's pages";
}

}  // namespace
}  // namespace veltrane::e2e
