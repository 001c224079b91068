#include "link/community_link.hpp"

#include <glibmm/spawn.h>

#include <vector>

namespace veltrane {

void OpenCommunitySite(const std::string& browser_program_path,
                       const std::string& community_site_address,
                       const std::vector<std::string>& environment) {
  const std::vector<std::string> argv{browser_program_path, community_site_address};
  // Without DO_NOT_REAP_CHILD GLib starts the browser through an intermediate child, so the
  // browser is never our child and leaves no zombie behind; nothing here waits for it.
  Glib::spawn_async("", argv, environment, Glib::SpawnFlags::DEFAULT);
}

}  // namespace veltrane
