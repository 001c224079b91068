#pragma once

#include <sys/types.h>

#include <string>

#include "screenshot.hpp"

namespace veltrane::e2e {

// A headless Weston, as a Wayland desktop for one test: its socket in the session's runtime
// folder, one output of its own size and scale, drawn in software so that it can be
// photographed. Stopped on destruction.
class WaylandCompositor {
 public:
  // Returns once a client can connect; throws with Weston's log if none can.
  WaylandCompositor(const std::string& runtime_directory, int output_scale = 1);
  ~WaylandCompositor();
  WaylandCompositor(const WaylandCompositor&) = delete;
  WaylandCompositor& operator=(const WaylandCompositor&) = delete;

  const std::string& socket() const { return m_socket; }
  // The whole output, in its device pixels, through Weston's screenshooter.
  Screenshot Shoot(const std::string& name) const;

 private:
  bool Accepts() const;

  std::string m_runtime_directory;
  std::string m_socket;
  std::string m_log_path;
  pid_t m_pid = -1;
};

}  // namespace veltrane::e2e
