#include "status/guard/guard_module.hpp"

#include <glib.h>

#include <memory>
#include <stdexcept>

namespace veltrane {

namespace {
using Text = std::unique_ptr<char, decltype(&g_free)>;
}  // namespace

// Beside the program as it is installed, and as the build tree lays it out the same way: a
// module found anywhere else, on a path that someone else could write to, is never loaded.
std::string GuardModuleDirectory() {
  const Text program(g_file_read_link("/proc/self/exe", nullptr), &g_free);
  if (program == nullptr) throw std::runtime_error("找不到程序自身的位置");
  const Text folder(g_path_get_dirname(program.get()), &g_free);
  const Text directory(g_canonicalize_filename(VELTRANE_GUARD_MODULE_FROM_PROGRAM, folder.get()),
                       &g_free);
  const Text module(g_build_filename(directory.get(), kGuardModuleFile, nullptr), &g_free);
  if (!g_file_test(module.get(), G_FILE_TEST_IS_REGULAR)) {
    throw std::runtime_error(std::string("找不到显示回复所需的防护模块：") + module.get());
  }
  return directory.get();
}

}  // namespace veltrane
