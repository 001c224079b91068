/*
 * Serves DNS over UDP and TCP from one thread that polls both sockets and an eventfd for the stop.
 * Either transport hands the raw query to Answer, which notes the name asked and returns the
 * reply's bytes; an empty reply means that nothing is sent. TCP connections are served one after
 * another on that same thread, so UDP queries wait in their socket meanwhile. The list of names is
 * what the thread shares with callers, under the mutex.
 */
#include "name_server.hpp"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "dns_answer.hpp"

namespace veltrane::e2e {

namespace {

constexpr int kPort = 53;
// A TCP client that stalls mid-message holds up no one for long.
constexpr int kConnectionPatienceMs = 2000;

int BoundSocket(int type, const std::string& address) {
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(kPort);
  if (inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1) {
    throw std::invalid_argument("not an IPv4 address: " + address);
  }
  const int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
  const int yes = 1;
  // SO_REUSEADDR has to be set before bind: it lets a new server take the port while connections
  // of an earlier one are still in TIME_WAIT.
  if (fd < 0 || setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) != 0 ||
      bind(fd, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0 ||
      (type == SOCK_STREAM && listen(fd, 16) != 0)) {
    const int error = errno;
    if (fd >= 0) close(fd);
    throw std::runtime_error("the test's name server cannot serve " + address +
                             ":53: " + std::strerror(error));
  }
  return fd;
}

// Reads exactly `length` bytes unless the peer stalls or leaves.
bool ReadFully(int fd, char* into, std::size_t length) {
  pollfd readable{fd, POLLIN, 0};
  while (length > 0) {
    // The patience counts anew for each piece that arrives, not for the message as a whole.
    if (poll(&readable, 1, kConnectionPatienceMs) != 1) return false;
    const ssize_t got = recv(fd, into, length, 0);
    // 0 means that the peer closed its end, a negative number an error.
    if (got <= 0) return false;
    into += got;
    length -= static_cast<std::size_t>(got);
  }
  return true;
}

void CloseIfOpen(int fd) {
  if (fd >= 0) close(fd);
}

}  // namespace

NameServer::NameServer(const std::string& address, std::map<std::string, in_addr> names)
    : m_names(std::move(names)) {
  try {
    m_udp = BoundSocket(SOCK_DGRAM, address);
    m_tcp = BoundSocket(SOCK_STREAM, address);
    m_stop = eventfd(0, EFD_CLOEXEC);
    if (m_stop < 0) throw std::runtime_error(std::string("eventfd: ") + std::strerror(errno));
  } catch (...) {
    // The destructor does not run when the constructor throws, so what was opened is closed here;
    // -1 marks a socket never opened.
    CloseIfOpen(m_udp);
    CloseIfOpen(m_tcp);
    throw;
  }
  // Bound already: a query sent from here on waits in the socket for the thread.
  m_thread = std::thread([this] { Serve(); });
}

NameServer::~NameServer() {
  const std::uint64_t one = 1;
  // Nobody reads the eventfd, so it stays readable and the thread finds it even if it is busy with
  // a query now. The join comes before the closes, so that the thread never polls a closed
  // descriptor.
  [[maybe_unused]] const ssize_t written = write(m_stop, &one, sizeof one);
  m_thread.join();
  close(m_stop);
  close(m_tcp);
  close(m_udp);
}

std::vector<std::string> NameServer::NamesAsked() const {
  std::lock_guard lock(m_mutex);
  return m_asked;
}

std::string NameServer::Answer(const std::string& query) {
  DnsAnswer answer = AnswerDnsQuery(query, m_names);
  if (answer.name_asked) {
    // Held for the append alone; m_names needs no lock, as nothing changes it once the thread
    // runs.
    std::lock_guard lock(m_mutex);
    m_asked.push_back(std::move(*answer.name_asked));
  }
  return std::move(answer.reply);
}

void NameServer::AnswerConnection(int connection) {
  // Each message behind its two bytes of length, as many as the client sends.
  std::array<unsigned char, 2> length{};
  while (ReadFully(connection, reinterpret_cast<char*>(length.data()), length.size())) {
    // The length comes high byte first: 1 and 44 make 1 × 256 + 44 = 300 bytes.
    std::string query(static_cast<std::size_t>(length[0] << 8 | length[1]), '\0');
    if (!ReadFully(connection, query.data(), query.size())) return;
    const std::string reply = Answer(query);
    if (reply.empty()) continue;
    std::string framed{static_cast<char>(reply.size() >> 8),
                       static_cast<char>(reply.size() & 0xff)};
    framed += reply;
    // MSG_NOSIGNAL turns a client that left into an error here; SIGPIPE would by default end the
    // whole test process.
    if (send(connection, framed.data(), framed.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(framed.size())) {
      return;
    }
  }
}

void NameServer::Serve() {
  std::array<pollfd, 3> watched{{{m_stop, POLLIN, 0}, {m_udp, POLLIN, 0}, {m_tcp, POLLIN, 0}}};
  std::array<char, 65536> packet{};
  while (true) {
    if (poll(watched.data(), watched.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Looked at before the sockets, so a stop wins over queries still waiting.
    if (watched[0].revents != 0) return;
    if (watched[1].revents & POLLIN) {
      sockaddr_storage client{};
      socklen_t client_length = sizeof client;
      const ssize_t got = recvfrom(m_udp, packet.data(), packet.size(), 0,
                                   reinterpret_cast<sockaddr*>(&client), &client_length);
      if (got > 0) {
        const std::string reply = Answer(std::string(packet.data(), static_cast<std::size_t>(got)));
        if (!reply.empty()) {
          sendto(m_udp, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&client),
                 client_length);
        }
      }
    }
    if (watched[2].revents & POLLIN) {
      const int connection = accept4(m_tcp, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection >= 0) {
        AnswerConnection(connection);
        close(connection);
      }
    }
  }
}

}  // namespace veltrane::e2e
