#include "private_namespaces.hpp"

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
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

void BringUpLoopback() {
  const int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ifreq loopback{};
  std::strncpy(loopback.ifr_name, "lo", IFNAMSIZ - 1);
  const bool up = probe >= 0 && ioctl(probe, SIOCGIFFLAGS, &loopback) == 0 &&
                  (loopback.ifr_flags |= IFF_UP, ioctl(probe, SIOCSIFFLAGS, &loopback) == 0);
  const int error = errno;
  if (probe >= 0) close(probe);
  if (!up) throw std::runtime_error(std::string("cannot bring up lo: ") + std::strerror(error));
}

// The folder is made as an X server would make it where none has run yet.
void MountOwnXSocketFolder() {
  if (mkdir(kXSocketFolder, 01777) != 0 && errno != EEXIST) {
    throw std::runtime_error(std::string("cannot make ") + kXSocketFolder + ": " + std::strerror(errno));
  }
  // Mounts made from here on stay in this namespace.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("tmpfs", kXSocketFolder, "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "mode=1777") != 0) {
    throw std::runtime_error(std::string("cannot mount a folder of X sockets of the test's own: ") +
                             std::strerror(errno));
  }
}

}  // namespace

void EnterPrivateNamespaces() {
  const uid_t uid = geteuid();
  const gid_t gid = getegid();
  const int flags = CLONE_NEWNET | CLONE_NEWNS | (uid == 0 ? 0 : CLONE_NEWUSER);
  if (unshare(flags) != 0) {
    throw std::runtime_error(std::string("cannot make namespaces of the test's own (unshare: ") +
                             std::strerror(errno) +
                             "); unprivileged user namespaces must be allowed");
  }
  if (uid != 0) {
    WriteProcFile("/proc/self/setgroups", "deny");
    WriteProcFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1");
    WriteProcFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
  }
  BringUpLoopback();
  MountOwnXSocketFolder();
}

}  // namespace veltrane::e2e
