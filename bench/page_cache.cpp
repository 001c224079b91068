#include "page_cache.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace veltrane::bench {

namespace {

void AddIfRegular(const std::string& path, const std::string& except,
                  std::set<std::string>* files) {
  if (path.empty() || path[0] != '/' || path.rfind("/proc/", 0) == 0 ||
      path.rfind("/sys/", 0) == 0 || path.rfind("/dev/", 0) == 0 ||
      (!except.empty() && path.rfind(except, 0) == 0)) {
    return;
  }
  // By its real path: /lib and /usr/lib are one folder here, and a file is dropped once.
  char real[PATH_MAX];
  struct stat status {};
  if (realpath(path.c_str(), real) != nullptr && stat(real, &status) == 0 &&
      S_ISREG(status.st_mode)) {
    files->insert(real);
  }
}

}  // namespace

void AddFilesOf(const std::vector<pid_t>& tree, const std::string& except,
                std::set<std::string>* files) {
  for (const pid_t pid : tree) {
    const std::string proc = "/proc/" + std::to_string(pid);
    std::ifstream maps(proc + "/maps");
    for (std::string line; std::getline(maps, line);) {
      std::istringstream fields(line);
      std::string field, path;
      for (int i = 0; i < 5; ++i) fields >> field;
      std::getline(fields >> std::ws, path);
      AddIfRegular(path, except, files);
    }
    // Files open at this moment that are read rather than mapped; those already closed are
    // missed, which is why the maps are the main list.
    if (DIR* fds = opendir((proc + "/fd").c_str())) {
      for (dirent* entry = readdir(fds); entry != nullptr; entry = readdir(fds)) {
        char target[4096];
        const std::string link = proc + "/fd/" + entry->d_name;
        const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
        if (length > 0) AddIfRegular(std::string(target, length), except, files);
      }
      closedir(fds);
    }
  }
}

long ResidentKilobytes(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat status {};
  long kilobytes = 0;
  if (fstat(fd, &status) == 0 && status.st_size > 0) {
    const std::size_t size = status.st_size;
    // Mapping the file faults nothing in; mincore then reads the cache's state page by page.
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    if (mapped != MAP_FAILED) {
      const long page = sysconf(_SC_PAGESIZE);
      std::vector<unsigned char> resident((size + page - 1) / page);
      if (mincore(mapped, size, resident.data()) == 0) {
        for (const unsigned char state : resident) kilobytes += (state & 1) * (page / 1024);
      }
      munmap(mapped, size);
    }
  }
  close(fd);
  return kilobytes;
}

void Evict(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  close(fd);
}

}  // namespace veltrane::bench
