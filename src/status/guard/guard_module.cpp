#include "status/guard/guard_module.hpp"

#include <glib.h>

#include <stdexcept>

#include "glib/beside_program.hpp"

namespace veltrane {

// Beside the program as it is installed, and as the build tree lays it out the same way: a
// module found anywhere else, on a path that someone else could write to, is never loaded.
std::string GuardModuleDirectory() {
  const std::optional<std::string> directory =
      FolderBesideProgram(VELTRANE_GUARD_MODULE_FROM_PROGRAM);
  if (!directory) throw std::runtime_error("找不到程序自身的位置");
  g_autofree char* module = g_build_filename(directory->c_str(), kGuardModuleFile, nullptr);
  if (!g_file_test(module, G_FILE_TEST_IS_REGULAR)) {
    throw std::runtime_error(std::string("找不到显示回复所需的防护模块：") + module);
  }
  return *directory;
}

}  // namespace veltrane
