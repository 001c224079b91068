/*
 * Watches a bus by running dbus-monitor with its output in a log file and parsing that file.
 * Messages reads the whole log anew at each call, so it gives what has been printed so far. A
 * recognisable probe call ties the log to the bus: the constructor repeats it until it shows up,
 * and Sync sends one more and waits for it, after which whatever the bus handled earlier is in the
 * log too.
 */
#include "bus_monitor.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "processes.hpp"

namespace veltrane::e2e {

namespace {
using namespace std::chrono_literals;

// A call that every bus answers, ibus-daemon's too; its argument marks it.
constexpr const char* kProbeMember = "GetNameOwner";
// The name need not have an owner: the question itself is looked for in the log, not its answer.
constexpr const char* kProbeName = "veltrane.probe";

// A reply carries no member, so only the call itself counts as a probe.
bool IsProbe(const BusMessage& message) {
  const auto names = message.ValuesOf("string");
  return message.member == kProbeMember && names.size() == 1 && names[0] == kProbeName;
}

// "path=/a; interface=b; member=c" → the value of the field.
std::string FieldOf(const std::string& header, const std::string& name) {
  // The leading space and the "=" make the whole field name match. In "; member=c" with the space
  // at 30, the value starts at 30 + 6 + 2 = 38; being the last field, it runs to the end of the
  // line.
  const auto at = header.find(" " + name + "=");
  if (at == std::string::npos) return "";
  const auto from = at + name.size() + 2;
  const auto to = header.find_first_of(" ;", from);
  return header.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

std::string Trimmed(const std::string& line) {
  const auto from = line.find_first_not_of(' ');
  return from == std::string::npos ? "" : line.substr(from);
}
}  // namespace

std::vector<std::string> BusMessage::ValuesOf(const std::string& type) const {
  std::vector<std::string> values;
  for (const auto& line : arguments) {
    // Dict entries and structs print one value a line, as "type value".
    if (line.rfind(type + " ", 0) != 0) continue;
    std::string value = line.substr(type.size() + 1);
    // Strings are printed in quotes: the line `string "abc"` gives abc, while `uint32 7` gives 7
    // as it stands.
    if (type == "string" && value.size() >= 2 && value.front() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    values.push_back(value);
  }
  return values;
}

BusMonitor::BusMonitor(std::string address)
    : m_address(std::move(address)),
      m_log_path(RunPath("bus-monitor-" + std::to_string(std::rand()))) {
  m_pid = Spawn({"/usr/bin/dbus-monitor", "--address", m_address}, EnvironmentWith({}), m_log_path);
  // Its own match rules are in place once it sees a call of ours.
  bool seen = false;
  PollUntil(
      [&] {
        // Sent again at each round, since a probe made before the monitor listens is never
        // printed.
        Probe();
        const auto messages = Messages();
        seen = std::any_of(messages.begin(), messages.end(), IsProbe);
        // A monitor that could not connect has ended: no use waiting on it.
        return seen || ProcessGone(m_pid);
      },
      20s, 200ms);
  if (!seen) {
    // The log is read before it is removed, and both clean-up steps stand here because the
    // destructor does not run when a constructor throws.
    const std::string log = ReadWholeFile(m_log_path);
    StopProcess(m_pid);
    std::remove(m_log_path.c_str());
    throw std::runtime_error("dbus-monitor never saw the bus " + m_address + ": " + log);
  }
}

BusMonitor::~BusMonitor() {
  StopProcess(m_pid);
  std::remove(m_log_path.c_str());
}

void BusMonitor::Probe() const {
  RunToEnd({"/usr/bin/gdbus", "call", "--address", m_address, "--dest", "org.freedesktop.DBus",
            "--object-path", "/org/freedesktop/DBus", "--method",
            std::string("org.freedesktop.DBus.") + kProbeMember, kProbeName},
           EnvironmentWith({}), "/dev/null", 10s);
}

void BusMonitor::Sync() {
  const auto seen = [&] {
    const auto messages = Messages();
    return std::count_if(messages.begin(), messages.end(), IsProbe);
  };
  // Earlier probes stay in the log, so a new one shows only as a higher count: with one there
  // already, Sync waits for the second.
  const auto before = seen();
  Probe();
  if (!PollUntil([&] { return seen() > before; }, 20s)) {
    throw std::runtime_error("dbus-monitor never printed the probe on " + m_address);
  }
}

std::vector<BusMessage> BusMonitor::Messages() const {
  std::vector<BusMessage> messages;
  std::istringstream log(ReadWholeFile(m_log_path));
  for (std::string line; std::getline(log, line);) {
    if (line.empty()) continue;
    // A line that starts without a space opens a message; the indented lines after it are its
    // arguments.
    if (line[0] != ' ') {
      BusMessage message;
      for (const char* kind : {"method call", "method return", "signal", "error"}) {
        if (line.rfind(kind, 0) == 0) message.kind = kind;
      }
      message.path = FieldOf(line, "path");
      message.interface = FieldOf(line, "interface");
      message.member = FieldOf(line, "member");
      messages.push_back(std::move(message));
    } else if (!messages.empty()) {
      messages.back().arguments.push_back(Trimmed(line));
    }
  }
  return messages;
}

}  // namespace veltrane::e2e
