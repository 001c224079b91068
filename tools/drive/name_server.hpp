#pragma once

#include <netinet/in.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace veltrane::e2e {

// A DNS server of the test's own on port 53 of the address, over UDP and TCP, on a thread of
// its own: answers as AnswerDnsQuery does and keeps every name asked. Throws if it cannot bind.
class NameServer {
 public:
  // `names`: name (lower case, no trailing dot) → its IPv4 address.
  NameServer(const std::string& address, std::map<std::string, in_addr> names);
  ~NameServer();  // stops it
  NameServer(const NameServer&) = delete;
  NameServer& operator=(const NameServer&) = delete;

  std::vector<std::string> NamesAsked() const;

 private:
  void Serve();
  std::string Answer(const std::string& query);
  void AnswerConnection(int connection);

  std::map<std::string, in_addr> m_names;
  int m_udp = -1;
  int m_tcp = -1;
  int m_stop = -1;
  std::thread m_thread;
  mutable std::mutex m_mutex;
  std::vector<std::string> m_asked;
};

}  // namespace veltrane::e2e
