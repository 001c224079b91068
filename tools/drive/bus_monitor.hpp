#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace veltrane::e2e {

// One message as dbus-monitor prints it: its kind ("method call", "signal", "method return",
// "error"), where it went, and its arguments, one printed line each.
struct BusMessage {
  std::string kind, path, interface, member;
  std::vector<std::string> arguments;
  // The values of the arguments of a type ("uint32", "int32", "uint64", "string"), in order,
  // nested ones included.
  std::vector<std::string> ValuesOf(const std::string& type) const;
};

// Every message on a bus, as dbus-monitor sees them from its start; stopped on destruction.
class BusMonitor {
 public:
  // Returns once the monitor sees the bus; throws if it never does.
  explicit BusMonitor(std::string address);
  ~BusMonitor();
  BusMonitor(const BusMonitor&) = delete;
  BusMonitor& operator=(const BusMonitor&) = delete;

  // Returns once every message that the bus handled before the call is in Messages(): a call
  // of its own, made after them, has come through.
  void Sync();
  std::vector<BusMessage> Messages() const;

 private:
  void Probe() const;

  std::string m_address;
  std::string m_log_path;
  pid_t m_pid = -1;
};

}  // namespace veltrane::e2e
