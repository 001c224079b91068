/*
 * Runs an HTTP server on a thread of its own that keeps a copy of the requests reaching its
 * handlers and gives each a small fixed answer. Start binds, registers the handlers through Serve,
 * and launches the thread; Stop ends it. Each handler turns httplib's request into a HostRequest,
 * stores it, then picks the answer from the path's ending. The list of requests is shared between
 * httplib's threads and the callers of Requests and WaitForRequests, so a mutex guards it and a
 * condition variable announces additions.
 */
#include "counting_host.hpp"

#include <httplib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>

namespace veltrane::standin {

namespace {

// The smallest transparent GIF; a browser sniffs a picture's kind, whatever the path says.
constexpr std::array<unsigned char, 43> kPixel = {
    'G',  'I',  'F',  '8',  '9',  'a',  0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00,
    0x00, 0xff, 0xff, 0xff, 0x21, 0xf9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00,
    0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};

// The size test must come first: for "/a" and ".gif" the unsigned 2 - 4 would wrap round, and
// compare would throw std::out_of_range.
bool EndsWith(const std::string& text, const std::string& ending) {
  return text.size() >= ending.size() &&
         text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// The path of the target, lower case, without its query or fragment.
std::string LowerPath(const std::string& target) {
  // With neither mark in the target, find_first_of gives npos and substr keeps the whole:
  // "/C.GIF?u=1" becomes "/c.gif", "/X" becomes "/x".
  std::string path = target.substr(0, target.find_first_of("?#"));
  // Taken as unsigned char because std::tolower is undefined for negative values, which bytes
  // above 0x7f can be as plain char.
  std::transform(path.begin(), path.end(), path.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return path;
}

void AnswerInKind(const httplib::Request& request, httplib::Response& response) {
  const std::string path = LowerPath(request.target);
  if (EndsWith(path, ".gif") || EndsWith(path, ".png") || EndsWith(path, ".jpg") ||
      EndsWith(path, ".jpeg")) {
    response.set_content(reinterpret_cast<const char*>(kPixel.data()), kPixel.size(), "image/gif");
  } else if (EndsWith(path, ".js")) {
    response.set_content("", "text/javascript");
  } else if (EndsWith(path, ".css")) {
    response.set_content("", "text/css");
  } else {
    response.set_content("<!DOCTYPE html><title>Elsewhere</title><p>Another site.</p>",
                         "text/html; charset=utf-8");
  }
  response.status = 200;
  response.set_header("Access-Control-Allow-Origin", "*");
  // A preflight is granted whatever it asks, so that the request it clears comes too.
  if (request.has_header("Access-Control-Request-Method")) {
    response.set_header("Access-Control-Allow-Methods",
                        request.get_header_value("Access-Control-Request-Method"));
  }
  if (request.has_header("Access-Control-Request-Headers")) {
    response.set_header("Access-Control-Allow-Headers",
                        request.get_header_value("Access-Control-Request-Headers"));
  }
}

// httplib adds the connection's ends to the headers; they never came over the wire.
bool AddedByServer(const std::string& name) {
  return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
         name == "LOCAL_PORT";
}

// A header sent twice gives two pairs; their order is that of httplib's container, not necessarily
// the wire's.
HostRequest Arrived(const httplib::Request& request, std::string body) {
  HostRequest arrived{request.method, request.target, std::move(body), {}};
  for (const auto& [name, value] : request.headers) {
    if (!AddedByServer(name)) arrived.headers.emplace_back(name, value);
  }
  return arrived;
}

// Parts a=1 and b=2 come out as "a=1\nb=2": the first callback writes a part's name, the second
// appends its content, perhaps in several pieces. Both return true, since false would break off
// the reading.
std::string BodyFrom(const httplib::Request& request, const httplib::ContentReader& reader) {
  std::string body;
  const auto append = [&body](const char* data, std::size_t length) {
    body.append(data, length);
    return true;
  };
  if (request.is_multipart_form_data()) {
    reader(
        // Later cpp-httplib releases name the part's type otherwise, and keep its name.
        [&body](const auto& part) {
          if (!body.empty()) body += '\n';
          body += part.name + "=";
          return true;
        },
        append);
  } else {
    reader(append);
  }
  return body;
}

}  // namespace

// Defined here, as is the destructor, because the header only declares httplib::Server, and
// unique_ptr needs the complete type to delete it.
CountingHost::CountingHost() = default;

// Destroying a std::thread that is still joinable would terminate the program.
CountingHost::~CountingHost() { Stop(); }

void CountingHost::Serve(httplib::Server& server) {
  const auto with_body = [this](const httplib::Request& request, httplib::Response& response,
                                const httplib::ContentReader& reader) {
    // Recorded before the answer is written, so a client that has its answer can count on its
    // request being in the list.
    Record(Arrived(request, BodyFrom(request, reader)));
    AnswerInKind(request, response);
  };
  const auto read_already = [this](const httplib::Request& request, httplib::Response& response) {
    Record(Arrived(request, request.body));
    AnswerInKind(request, response);
  };
  server.Get(".*", read_already);  // and HEAD
  server.Post(".*", with_body);
  server.Put(".*", with_body);
  server.Patch(".*", with_body);
  server.Delete(".*", read_already);
  server.Options(".*", read_already);
  // The methods the server parses but routes nowhere (CONNECT, TRACE).
  server.set_pre_routing_handler(
      [this](const httplib::Request& request, httplib::Response& response) {
        static const std::array<std::string, 7> routed = {"GET",   "HEAD",   "POST",   "PUT",
                                                          "PATCH", "DELETE", "OPTIONS"};
        // Unhandled passes the request on to the routes above, which record it themselves;
        // recording it here too would count it twice.
        if (std::find(routed.begin(), routed.end(), request.method) != routed.end()) {
          return httplib::Server::HandlerResponse::Unhandled;
        }
        Record(Arrived(request, ""));
        AnswerInKind(request, response);
        return httplib::Server::HandlerResponse::Handled;
      });
}

void CountingHost::Start(const std::string& address, int port) {
  // Joins an earlier thread before its server is replaced, as that thread uses the server by
  // reference. Requests already recorded stay in the list.
  Stop();
  m_server = std::make_unique<httplib::Server>();
  Serve(*m_server);
  auto& server = *m_server;
  m_port = 0;
  if (port == 0) {
    m_port = server.bind_to_any_port(address);
  } else if (server.bind_to_port(address, port)) {
    m_port = port;
  }
  // Covers both failures: bind_to_any_port returns a negative number, and a failed bind_to_port
  // leaves the 0 set above.
  if (m_port <= 0) {
    m_server.reset();
    throw std::runtime_error("the other host cannot bind " + address + ":" + std::to_string(port));
  }
  m_address = address;
  m_thread = std::thread([&server] { server.listen_after_bind(); });
  // Bound already: a client that comes now waits in the queue.
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void CountingHost::Stop() {
  // No thread runs before the first Start, after a failed one or after an earlier Stop, so calling
  // again is harmless.
  if (!m_thread.joinable()) return;
  m_server->stop();
  m_thread.join();
}

std::string CountingHost::Origin() const {
  const bool v6 = m_address.find(':') != std::string::npos;
  return "http://" + (v6 ? "[" + m_address + "]" : m_address) + ":" + std::to_string(m_port);
}

void CountingHost::Record(HostRequest request) {
  {
    std::lock_guard lock(m_mutex);
    m_requests.push_back(std::move(request));
  }
  // Notified after the lock is released, so that a woken waiter need not block on it at once.
  m_arrived.notify_all();
}

std::vector<HostRequest> CountingHost::Requests() const {
  std::lock_guard lock(m_mutex);
  return m_requests;
}

bool CountingHost::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(m_mutex);
  // The count is of the whole list, not of arrivals since the call: if 3 are there and 2 are asked
  // for, it returns true without waiting.
  return m_arrived.wait_for(lock, timeout, [&] { return m_requests.size() >= count; });
}

}  // namespace veltrane::standin
