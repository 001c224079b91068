#pragma once

#include <string>

struct _XDisplay;

namespace veltrane::e2e {

// An Xvfb server on a free display number that has taken a first connection, stopped on
// destruction.
class VirtualDisplay {
 public:
  // One screen of that size ("WIDTHxHEIGHTxDEPTH"): a desktop's, or a phone's.
  explicit VirtualDisplay(std::string screen = "1280x800x24");
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  const std::string& name() const { return m_name; }
  // Whether the server still runs and its socket file is there, with its log: for a failure's
  // message, since a sandboxed web process can reach the server only through that file.
  std::string State() const;

 private:
  bool TryStart(int number);
  std::string SocketFile() const;
  void Stop();

  std::string m_screen;
  pid_t m_pid = -1;
  std::string m_name;
  std::string m_log_path;
  _XDisplay* m_keeper = nullptr;
};

}  // namespace veltrane::e2e
