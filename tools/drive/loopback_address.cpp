/*
 * Gives `lo` a second IPv4 address by interface ioctls and takes it off again. The constructor
 * parses the address, refuses a label that has one already, sets the address and then narrows its
 * mask. The destructor and the constructor's failure path both end in RemoveAlias, which needs
 * nothing but the label.
 */
#include "loopback_address.hpp"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace veltrane::e2e {

namespace {

// A datagram socket that carries no data: it is only the descriptor that the interface ioctls
// need.
class ControlSocket {
 public:
  ControlSocket() : m_fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    if (m_fd < 0)
      throw std::runtime_error(std::string("cannot open a socket: ") + std::strerror(errno));
  }
  ~ControlSocket() { close(m_fd); }
  ControlSocket(const ControlSocket&) = delete;
  ControlSocket& operator=(const ControlSocket&) = delete;
  bool Set(unsigned long request, ifreq& interface) const {
    return ioctl(m_fd, request, &interface) == 0;
  }

 private:
  int m_fd;
};

ifreq Named(const std::string& label) {
  ifreq interface {};
  std::strncpy(interface.ifr_name, label.c_str(), IFNAMSIZ - 1);
  return interface;
}

// The request's address and netmask share one union, so this fills in either.
void PutAddress(ifreq& interface, in_addr_t address) {
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_addr.s_addr = address;
  std::memcpy(&interface.ifr_addr, &in, sizeof in);
}

// Taking an alias down removes its address.
void RemoveAlias(const std::string& label) {
  const ControlSocket control;
  ifreq interface = Named(label);
  // The flags are read first so that only IFF_UP changes; where the alias does not exist, the read
  // fails and nothing is done.
  if (control.Set(SIOCGIFFLAGS, interface)) {
    interface.ifr_flags &= ~IFF_UP;
    control.Set(SIOCSIFFLAGS, interface);
  }
}

}  // namespace

LoopbackAddress::LoopbackAddress(const std::string& address, const std::string& label)
    : m_label(label) {
  in_addr parsed{};
  if (inet_pton(AF_INET, address.c_str(), &parsed) != 1) {
    throw std::invalid_argument("not an IPv4 address: " + address);
  }
  const ControlSocket control;
  ifreq existing = Named(label);
  if (control.Set(SIOCGIFADDR, existing)) {
    throw std::runtime_error(label +
                             " has an address already; one resolver of the test's own at a time");
  }
  ifreq interface = Named(label);
  PutAddress(interface, parsed.s_addr);
  if (!control.Set(SIOCSIFADDR, interface)) {
    throw std::runtime_error("cannot give lo the address " + address + ": " + std::strerror(errno));
  }
  // The address alone, not the network its class would give it.
  PutAddress(interface, INADDR_NONE);
  if (!control.Set(SIOCSIFNETMASK, interface)) {
    // Kept before RemoveAlias, whose own calls may overwrite errno.
    const int error = errno;
    RemoveAlias(label);
    throw std::runtime_error("cannot make " + address + " on lo a /32: " + std::strerror(error));
  }
}

LoopbackAddress::~LoopbackAddress() {
  // ControlSocket can throw, and an exception that leaves a destructor ends the program.
  try {
    RemoveAlias(m_label);
  } catch (const std::runtime_error&) {
  }
}

}  // namespace veltrane::e2e
