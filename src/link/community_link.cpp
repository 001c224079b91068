#include "link/community_link.hpp"

#include <glib.h>

#include <stdexcept>
#include <vector>

namespace veltrane {

namespace {
// The texts' own C strings, ended by a null pointer, as exec reads them.
std::vector<char*> CStrings(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}
}  // namespace

void OpenCommunitySite(const std::string& browser_program_path,
                       const std::string& community_site_address,
                       const std::vector<std::string>& environment) {
  const std::vector<std::string> argv{browser_program_path, community_site_address};
  std::vector<char*> c_argv = CStrings(argv);
  std::vector<char*> c_environment = CStrings(environment);
  g_autoptr(GError) error = nullptr;
  // Without DO_NOT_REAP_CHILD GLib starts the browser through an intermediate child, so the
  // browser is never our child and leaves no zombie behind; nothing here waits for it.
  if (!g_spawn_async(nullptr, c_argv.data(), c_environment.data(), G_SPAWN_DEFAULT, nullptr,
                     nullptr, nullptr, &error)) {
    throw std::runtime_error(error->message);
  }
}

}  // namespace veltrane
