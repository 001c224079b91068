#include "glib/beside_program.hpp"

#include <glib.h>

#include <memory>

namespace veltrane {

std::optional<std::string> FolderBesideProgram(const char* relative) {
  using Text = std::unique_ptr<char, decltype(&g_free)>;
  const Text program(g_file_read_link("/proc/self/exe", nullptr), &g_free);
  if (program == nullptr) return std::nullopt;
  const Text folder(g_path_get_dirname(program.get()), &g_free);
  const Text directory(g_canonicalize_filename(relative, folder.get()), &g_free);
  return std::string(directory.get());
}

}  // namespace veltrane
