/*
 * Moves the calling process into a network namespace of its own and raises the loopback there. The
 * order is fixed: the ids are read, the namespaces made, the ids mapped for an ordinary user, and
 * lo is brought up last, in the new network.
 */
#include "private_network.hpp"

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

namespace veltrane::e2e {

namespace {

void WriteProcFile(const std::string& path, const std::string& text) {
  std::ofstream file(path);
  file << text;
  file.flush();
  if (!file) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}

}  // namespace

void EnterPrivateNetwork() {
  // Taken before unshare, after which an unmapped user would see the overflow id in place of its
  // own.
  const uid_t uid = geteuid();
  const gid_t gid = getegid();
  const int flags = uid == 0 ? CLONE_NEWNET : CLONE_NEWUSER | CLONE_NEWNET;
  if (unshare(flags) != 0) {
    throw std::runtime_error(std::string("cannot make a network of the test's own (unshare: ") +
                             std::strerror(errno) +
                             "); unprivileged user namespaces must be allowed");
  }
  if (uid != 0) {
    // Has to precede gid_map, which the kernel otherwise refuses to an unprivileged process.
    WriteProcFile("/proc/self/setgroups", "deny");
    WriteProcFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1");
    WriteProcFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
  }
  const int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ifreq loopback{};
  std::strncpy(loopback.ifr_name, "lo", IFNAMSIZ - 1);
  // Adds IFF_UP to the flags just read, so the others stay as they are; errno is kept before close
  // can overwrite it.
  const bool up = probe >= 0 && ioctl(probe, SIOCGIFFLAGS, &loopback) == 0 &&
                  (loopback.ifr_flags |= IFF_UP, ioctl(probe, SIOCSIFFLAGS, &loopback) == 0);
  const int error = errno;
  if (probe >= 0) close(probe);
  if (!up) throw std::runtime_error(std::string("cannot bring up lo: ") + std::strerror(error));
}

}  // namespace veltrane::e2e
