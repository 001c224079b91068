/*
 * Walks each root without following symbolic links, sifts the entries by their lstat data, and
 * loads only the files that pass, whole, to search them for the needles. A root, entry or file
 * that fails is passed over.
 */
#include "file_scan.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

namespace veltrane::e2e {

namespace {

// The file's bytes, or nothing if it cannot be read through (a device, a pipe, a file that
// vanishes or refuses).
std::optional<std::string> ReadableContent(const std::string& path) {
  // Without O_NONBLOCK, opening a pipe that has no writer would hang; O_NOFOLLOW refuses a link
  // put there since the lstat.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string content;
  char chunk[65536];
  ssize_t got;
  while ((got = read(fd, chunk, sizeof chunk)) > 0) content.append(chunk, static_cast<std::size_t>(got));
  close(fd);
  // A failed read discards what was gathered, so a part never passes for the whole.
  if (got < 0) return std::nullopt;
  return content;
}

}  // namespace

std::vector<std::string> FilesContaining(const std::vector<std::string>& roots,
                                         const std::vector<std::string>& needles,
                                         std::chrono::system_clock::time_point changed_since) {
  namespace fs = std::filesystem;
  std::vector<std::string> found;
  // Two seconds of slack: a time of 100 s still lets in files stamped 98.
  const auto since = std::chrono::system_clock::to_time_t(changed_since) - 2;
  for (const auto& root : roots) {
    struct stat root_status;
    if (lstat(root.c_str(), &root_status) != 0) continue;
    std::error_code error;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
      struct stat status;
      if (lstat(it->path().c_str(), &status) != 0) continue;
      if (S_ISDIR(status.st_mode)) {
        // A mount point carries the device of what is mounted on it, so the walk does not descend.
        if (status.st_dev != root_status.st_dev) it.disable_recursion_pending();
        continue;
      }
      if (!S_ISREG(status.st_mode) || status.st_dev != root_status.st_dev) continue;
      if (status.st_mtime < since || status.st_size > 256L * 1024 * 1024) continue;
      const auto content = ReadableContent(it->path());
      if (!content) continue;
      for (const auto& needle : needles) {
        if (content->find(needle) != std::string::npos) {
          found.push_back(it->path().string());
          // One hit is enough; a file is listed once per root however many needles it holds.
          break;
        }
      }
    }
  }
  return found;
}

}  // namespace veltrane::e2e
