#include "recording_proxy.hpp"

#include <httplib.h>

#include <chrono>
#include <stdexcept>

namespace veltrane::standin {

RecordingProxy::RecordingProxy(int standin_port)
    : m_standin_port(standin_port), m_server(std::make_unique<httplib::Server>()) {
  m_server->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
    const std::string address = request.target;
    {
      // Recorded before the form is checked, so refused addresses are listed too; the lock is
      // released before the slow forwarding.
      std::lock_guard lock(m_mutex);
      m_addresses.push_back(address);
    }
    // Only the absolute form is a proxy's: "http://host:port/path?query".
    const auto scheme = address.find("://");
    const auto path = scheme == std::string::npos ? std::string::npos : address.find('/', scheme + 3);
    if (address.rfind("http://", 0) != 0 || path == std::string::npos) {
      response.status = 400;
      return;
    }
    httplib::Client standin("127.0.0.1", m_standin_port);
    httplib::Headers headers;
    for (const auto& [name, value] : request.headers) {
      if (name != "Proxy-Connection" && name != "Connection") headers.emplace(name, value);
    }
    const auto answer = standin.Get(address.substr(path), headers);
    if (!answer) {
      response.status = 502;
      return;
    }
    response.status = answer->status;
    response.set_content(answer->body, answer->get_header_value("Content-Type").c_str());
  });
}

RecordingProxy::~RecordingProxy() {
  if (m_thread.joinable()) {
    // Stopped first, or the join would wait for a listening loop that does not end.
    m_server->stop();
    m_thread.join();
  }
}

void RecordingProxy::Start() {
  m_port = m_server->bind_to_any_port("127.0.0.1");
  if (m_port <= 0) throw std::runtime_error("the proxy cannot bind 127.0.0.1");
  m_thread = std::thread([this] { m_server->listen_after_bind(); });
  // Bound already: a client that comes now waits in the queue.
  while (!m_server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::vector<std::string> RecordingProxy::Addresses() const {
  std::lock_guard lock(m_mutex);
  return m_addresses;
}

}  // namespace veltrane::standin
