#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace veltrane::standin {

// A web proxy on loopback, as a desktop's proxy settings name one: takes each request in the
// absolute form that a client sends a proxy, records its address and passes it on to the
// stand-in on 127.0.0.1, whatever host the address names.
class RecordingProxy {
 public:
  explicit RecordingProxy(int standin_port);
  ~RecordingProxy();
  RecordingProxy(const RecordingProxy&) = delete;
  RecordingProxy& operator=(const RecordingProxy&) = delete;

  // Binds 127.0.0.1 on a free port; returns once it serves.
  void Start();
  int port() const { return m_port; }
  // Every address asked for, in order, undecoded.
  std::vector<std::string> Addresses() const;

 private:
  int m_standin_port;
  int m_port = 0;
  std::unique_ptr<httplib::Server> m_server;
  std::thread m_thread;
  mutable std::mutex m_mutex;
  std::vector<std::string> m_addresses;
};

}  // namespace veltrane::standin
