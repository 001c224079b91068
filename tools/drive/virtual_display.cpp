#include "virtual_display.hpp"


#include <X11/Xlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <utility>

#include "private_namespaces.hpp"
#include "processes.hpp"
#include "socket_file.hpp"

namespace veltrane::e2e {

VirtualDisplay::VirtualDisplay(std::string screen)
    : m_screen(std::move(screen)),
      m_log_path(RunPath("xvfb-" + std::to_string(std::rand()) + ".log")) {
  // A number taken at random, tried until a server holds it. The socket files are in a folder of
  // the test's own, but the lock files are in the machine's /tmp, and Xvfb's own choice
  // (-displayfd alone) goes by the sockets it can bind, which in that folder is always the first
  // number. With a number given, the lock file is taken first, and a server that finds it held
  // ends before it listens.
  std::random_device seed;
  std::uniform_int_distribution<int> numbers(1000, 29999);
  std::string log;
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (TryStart(numbers(seed))) return;
    log = ReadWholeFile(m_log_path);
    Stop();
  }
  throw std::runtime_error("no Xvfb display could be started: " + log);
}

bool VirtualDisplay::TryStart(int number) {
  if (access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0) return false;
  // The server reports the number on the pipe once it takes connections.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for Xvfb");
  m_name = ":" + std::to_string(number);
  // No auto-repeat ("-r"): on a loaded machine the release of a typed key can come later than
  // the server's repeat delay, and the key would reach the program twice.
  m_pid = Spawn({"/usr/bin/Xvfb", m_name, "-displayfd", "3", "-noreset", "-r", "-screen", "0",
                 m_screen, "-nolisten", "tcp"},
                EnvironmentWith({}), m_log_path, report[1]);
  close(report[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  const std::string reported = FirstLineFrom(report[0], deadline);
  close(report[0]);
  // A sandboxed web process has no way to the server but its socket file: the name in the
  // abstract namespace, which the rest take first, is not in the sandbox's network.
  if (reported != std::to_string(number) || ServerOfSocketFile(SocketFile()) != m_pid) {
    return false;
  }
  // A connection held for the display's whole life: the program under test is then never
  // the one that finds the server still starting up or resetting after its last client.
  m_keeper = XOpenDisplay(m_name.c_str());
  return m_keeper != nullptr;
}

std::string VirtualDisplay::SocketFile() const {
  return std::string(kXSocketFolder) + "/X" + m_name.substr(1);
}

std::string VirtualDisplay::State() const {
  const std::string socket = SocketFile();
  return "Xvfb " + m_name + (ProcessGone(m_pid) ? " has ended" : " runs") + "; " + socket +
         (access(socket.c_str(), F_OK) == 0 ? " is there" : " is missing") + "; its log: " +
         ReadWholeFile(m_log_path);
}

VirtualDisplay::~VirtualDisplay() {
  Stop();
  std::remove(m_log_path.c_str());
}

void VirtualDisplay::Stop() {
  if (m_keeper != nullptr) XCloseDisplay(m_keeper);
  m_keeper = nullptr;
  StopProcess(m_pid);
  m_pid = -1;
}

}  // namespace veltrane::e2e
