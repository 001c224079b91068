#pragma once

#include <sys/types.h>

#include <vector>

namespace veltrane::e2e {

// Proportional set size of the processes together, in kB.
long PssKilobytes(const std::vector<pid_t>& pids);

// Memory that the processes wrote and hold alone, in kB: unlike PSS it does not shrink when
// other processes happen to map the same libraries, and unlike clean private pages it does not
// grow as pages of a large font file are first read.
long PrivateDirtyKilobytes(const std::vector<pid_t>& pids);

}  // namespace veltrane::e2e
