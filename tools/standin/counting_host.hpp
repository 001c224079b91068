#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace veltrane::standin {

struct HostRequest {
  std::string method;
  std::string target;  // as it arrived, undecoded
  // As it arrived; of a multipart form, each part as its name, "=" and its content, a line each.
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// A server of another site, on another loopback address: it records every request and answers
// it with something small of the kind asked for (a 1x1 GIF for a picture, an empty script or
// style sheet, a short HTML page otherwise; status 200; `Access-Control-Allow-Origin: *`), so
// that a page that tries to reach it gets an answer and would go on trying. A method the
// server does not know gets 400 unrecorded; a page reaches it only after an OPTIONS preflight,
// which is recorded.
class CountingHost {
 public:
  CountingHost();
  ~CountingHost();  // stops it
  CountingHost(const CountingHost&) = delete;
  CountingHost& operator=(const CountingHost&) = delete;

  // Binds the address (e.g. "127.0.0.2") and port (0: a free one); returns once it serves.
  // Throws if it cannot bind.
  void Start(const std::string& address, int port);
  void Stop();
  std::string Origin() const;  // "http://127.0.0.2:8472"
  // Everything that reached it, in order of arrival.
  std::vector<HostRequest> Requests() const;
  // Waits until at least `count` requests have reached it; returns whether they did in time.
  bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;

 private:
  void Serve(httplib::Server& server);
  void Record(HostRequest request);

  std::string m_address;
  int m_port = 0;
  std::unique_ptr<httplib::Server> m_server;
  std::thread m_thread;
  mutable std::mutex m_mutex;
  mutable std::condition_variable m_arrived;
  std::vector<HostRequest> m_requests;
};

}  // namespace veltrane::standin
