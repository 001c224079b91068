#include "wayland_compositor.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "processes.hpp"
#include "socket_file.hpp"

namespace veltrane::e2e {

namespace {

// Weston 11 and later name the renderer (Weston 16 knows no other way); Weston 10 has a switch.
std::string PixmanRendererOption() {
  const std::string version = RunCommand("/usr/bin/weston --version 2>&1");  // "weston 10.0.1"
  const auto digits = version.find_first_of("0123456789");
  const int major = digits == std::string::npos ? 0 : std::atoi(version.c_str() + digits);
  return major >= 11 ? "--renderer=pixman" : "--use-pixman";
}

}  // namespace

WaylandCompositor::WaylandCompositor(const std::string& runtime_directory, int output_scale)
    : m_runtime_directory(runtime_directory),
      m_socket("wayland-veltrane-" + std::to_string(getpid()) + "-" + std::to_string(std::rand())),
      m_log_path(RunPath(m_socket + ".log")) {
  // Without animations: the shell fades the whole output in from black at its start, and a
  // screenshot taken then has every colour dimmed.
  const std::string config = RunPath(m_socket + ".ini");
  {
    std::ofstream ini(config);
    ini << "[shell]\nstartup-animation=none\nanimation=none\nclose-animation=none\n"
           "focus-animation=none\n";
  }
  // --debug offers the screenshooter to clients; the pixman renderer draws without a GPU.
  m_pid = Spawn({"/usr/bin/weston", "--backend=headless-backend.so", "--socket=" + m_socket,
                 "--width=1280", "--height=800", "--scale=" + std::to_string(output_scale),
                 PixmanRendererOption(), "--idle-time=0", "--debug", "--config=" + config},
                EnvironmentWith({{"XDG_RUNTIME_DIR", runtime_directory}}, {"DISPLAY"}),
                m_log_path);
  using namespace std::chrono_literals;
  if (!PollUntil([this] { return Accepts() || ProcessGone(m_pid); }, 20s) || !Accepts()) {
    const std::string log = ReadWholeFile(m_log_path);
    StopProcess(m_pid);
    throw std::runtime_error("Weston took no client: " + log);
  }
}

WaylandCompositor::~WaylandCompositor() { StopProcess(m_pid); }

bool WaylandCompositor::Accepts() const {
  return ServerOfSocketFile(m_runtime_directory + "/" + m_socket) != -1;
}

Screenshot WaylandCompositor::Shoot(const std::string& name) const {
  // The screenshooter writes wayland-screenshot-<time>.png into its working folder.
  const std::string folder = RunPath("shots-" + name + "-" + std::to_string(std::rand()));
  std::filesystem::create_directories(folder);
  const pid_t shooter =
      Spawn({"/bin/sh", "-c", "cd \"$0\" && exec weston-screenshooter", folder},
            EnvironmentWith({{"XDG_RUNTIME_DIR", m_runtime_directory},
                             {"WAYLAND_DISPLAY", m_socket}},
                            {"DISPLAY"}),
            folder + ".log");
  using namespace std::chrono_literals;
  PollUntil([shooter] { return ProcessGone(shooter); }, 20s);
  StopProcess(shooter);
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".png") {
      Screenshot shot(entry.path().string());
      std::filesystem::remove_all(folder);
      return shot;
    }
  }
  throw std::runtime_error("Weston's screenshooter gave no picture: " +
                           ReadWholeFile(folder + ".log"));
}

}  // namespace veltrane::e2e
