#include "glib/beside_program.hpp"

#include <glib.h>

namespace veltrane {

std::optional<std::string> FolderBesideProgram(const char* relative) {
  g_autofree char* program = g_file_read_link("/proc/self/exe", nullptr);
  if (program == nullptr) return std::nullopt;
  g_autofree char* folder = g_path_get_dirname(program);
  g_autofree char* directory = g_canonicalize_filename(relative, folder);
  return std::string(directory);
}

}  // namespace veltrane
