#pragma once

#include <glib.h>

namespace veltrane {

// Removes the main-loop source that the id names, if any, and forgets it.
inline void StopSource(guint& source) {
  if (source != 0) g_source_remove(source);
  source = 0;
}

}  // namespace veltrane
