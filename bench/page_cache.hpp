#pragma once

// What a process tree keeps in the page cache: the files it maps or holds open, how much of each
// is resident (mincore), and dropping them (posix_fadvise), for a start from disk.

#include <sys/types.h>

#include <set>
#include <string>
#include <vector>

namespace veltrane::bench {

// Adds every regular file that a process of the tree maps or holds open, except those under
// `except` (a folder of this run alone, which the next run will not have).
void AddFilesOf(const std::vector<pid_t>& tree, const std::string& except,
                std::set<std::string>* files);

// How much of the file is in the page cache, in kilobytes; 0 where it cannot be opened.
long ResidentKilobytes(const std::string& path);

// Asks the kernel to drop the file's pages from the page cache. It keeps pages that a running
// process maps or that are dirty; nothing is written.
void Evict(const std::string& path);

}  // namespace veltrane::bench
