#pragma once

#include <sys/types.h>

#include <string>

namespace veltrane::e2e {

// The process that takes connections on the Unix socket file at `path`, as the connection's
// peer credentials name it; -1 when nothing accepts there.
pid_t ServerOfSocketFile(const std::string& path);

}  // namespace veltrane::e2e
