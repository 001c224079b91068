#pragma once

#include <glib.h>

namespace veltrane {

// Whether the address is of a page on the web, http or https: the only pages that come from a
// server into the strip.
inline bool IsWebAddress(const char* address) {
  return address != nullptr && (g_ascii_strncasecmp(address, "http://", 7) == 0 ||
                                g_ascii_strncasecmp(address, "https://", 8) == 0);
}

}  // namespace veltrane
