/*
 * Cuts the process off from the rest of the machine with kernel namespaces and with mounts over
 * shared folders. EnterPrivateNamespaces comes first, since it makes the mount namespace and, for
 * an ordinary user, the user namespace that the later mounts need. EnterOwnPidNamespace then
 * carries on in a forked child with a /proc to match, and CoverRunAndTmp puts empty folders over
 * /run and /tmp.
 */
#include "private_namespaces.hpp"

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <csignal>
#include <sys/socket.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace veltrane::e2e {

namespace {

void WriteProcFile(const std::string& path, const std::string& text) {
  std::ofstream file(path);
  file << text;
  // The stream buffers, and the kernel judges such a file at the write itself, so the flush brings
  // a refusal out here, where errno can still explain it.
  file.flush();
  if (!file) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}

void BringUpLoopback() {
  const int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ifreq loopback{};
  std::strncpy(loopback.ifr_name, "lo", IFNAMSIZ - 1);
  // The flags are read first so that adding IFF_UP keeps the others. The chain stops at the first
  // failure, and errno is saved before close can change it.
  const bool up = probe >= 0 && ioctl(probe, SIOCGIFFLAGS, &loopback) == 0 &&
                  (loopback.ifr_flags |= IFF_UP, ioctl(probe, SIOCSIFFLAGS, &loopback) == 0);
  const int error = errno;
  if (probe >= 0) close(probe);
  if (!up) throw std::runtime_error(std::string("cannot bring up lo: ") + std::strerror(error));
}

// The folder is made as an X server would make it where none has run yet.
void MountOwnXSocketFolder() {
  // A folder that exists will do, and so will one whose mode the umask has cut, since the tmpfs
  // mounted over it brings its own mode.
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

// Unlike the mount for X sockets this one leaves out MS_NOEXEC, so programs can be run from the
// folders it covers.
void MountTmpfs(const char* target, const char* mode) {
  if (mount("tmpfs", target, "tmpfs", MS_NOSUID | MS_NODEV, mode) != 0) {
    throw std::runtime_error(std::string("cannot mount a folder of the test's own over ") + target +
                             ": " + std::strerror(errno));
  }
}

}  // namespace

void EnterOwnPidNamespace() {
  // This leaves the caller in its old PID namespace; only children made afterwards enter the new
  // one, the first of them as PID 1. Hence the fork.
  if (unshare(CLONE_NEWPID) != 0) {
    throw std::runtime_error(std::string("cannot make a PID namespace of the test's own: ") +
                             std::strerror(errno));
  }
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error(std::string("cannot fork: ") + std::strerror(errno));
  if (child > 0) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Passes the child's end on in the shell's manner: exit status 3 stays 3, and death by SIGKILL
    // (9) gives 137. _exit runs no exit handlers or static destructors in this waiting copy.
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
  // Killed with the parent (by a test runner's timeout, say), and so is the namespace.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // A proc mount shows the PID namespace of the process that mounts it, so this has to follow the
  // fork. Making /proc private first keeps the new mount from spreading to other mount namespaces.
  if (mount(nullptr, "/proc", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0) {
    throw std::runtime_error(std::string("cannot mount a /proc of the test's own: ") +
                             std::strerror(errno));
  }
}

void CoverRunAndTmp(const std::vector<std::string>& kept) {
  std::vector<std::filesystem::path> under_tmp;
  for (const auto& path : kept) {
    // Worked out while the old /tmp is still visible, since symlinks have to be resolved.
    // /tmp/build gives build and is kept; /home/work gives ../home/work and is dropped, as the
    // mount over /tmp does not hide it.
    const auto relative = std::filesystem::weakly_canonical(path).lexically_relative("/tmp");
    if (!relative.empty() && *relative.begin() != "..") under_tmp.push_back(relative);
  }
  // The /tmp beneath stays reachable through this descriptor, for the folders kept.
  const int old_tmp = open("/tmp", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (old_tmp < 0) throw std::runtime_error(std::string("cannot open /tmp: ") + std::strerror(errno));
  MountTmpfs("/run", "mode=755");
  MountTmpfs("/tmp", "mode=1777");
  for (const auto& relative : under_tmp) {
    // The new /tmp is empty, so the mount point has to be made before the bind.
    const auto folder = "/tmp" / relative;
    std::filesystem::create_directories(folder);
    const std::string beneath = "/proc/self/fd/" + std::to_string(old_tmp) + "/" + relative.string();
    if (mount(beneath.c_str(), folder.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0) {
      const int error = errno;
      close(old_tmp);
      throw std::runtime_error("cannot keep " + folder.string() + " under /tmp: " +
                               std::strerror(error));
    }
  }
  close(old_tmp);
  // The mount over /tmp has hidden any socket folder from before, so it is made again. With a
  // umask of 022 mkdir alone would leave mode 1755; chmod sets 1777 in full.
  if (mkdir(kXSocketFolder, 01777) != 0 || chmod(kXSocketFolder, 01777) != 0) {
    throw std::runtime_error(std::string("cannot make ") + kXSocketFolder + ": " + std::strerror(errno));
  }
}

void EnterPrivateNamespaces() {
  // Both ids are read before unshare: in a new user namespace without maps they would come back as
  // the overflow id.
  const uid_t uid = geteuid();
  const gid_t gid = getegid();
  // Root may make the other namespaces directly. An ordinary user gets the rights for them from a
  // user namespace made in the same call.
  const int flags = CLONE_NEWNET | CLONE_NEWNS | (uid == 0 ? 0 : CLONE_NEWUSER);
  if (unshare(flags) != 0) {
    throw std::runtime_error(std::string("cannot make namespaces of the test's own (unshare: ") +
                             std::strerror(errno) +
                             "); unprivileged user namespaces must be allowed");
  }
  if (uid != 0) {
    // The kernel accepts gid_map from an unprivileged process only once setgroups is denied. A map
    // line gives the id inside, the id outside and the count, so user 1000 writes 1000 1000 1.
    WriteProcFile("/proc/self/setgroups", "deny");
    WriteProcFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1");
    WriteProcFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
  }
  BringUpLoopback();
  MountOwnXSocketFolder();
}

}  // namespace veltrane::e2e
