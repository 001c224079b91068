#include "app/software_drawing.hpp"

#include <glib.h>
#include <gtk/gtk.h>

namespace veltrane {

std::vector<std::string> CurrentEnvironment() {
  g_auto(GStrv) entries = g_get_environ();
  std::vector<std::string> environment;
  for (gchar** entry = entries; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  return environment;
}

std::vector<std::string> PreferSoftwareDrawing() {
  std::vector<std::string> as_found = CurrentEnvironment();
  g_setenv("GSK_RENDERER", "cairo", FALSE);
  // GTK 4.16 moved the switch from GDK_DEBUG to GDK_DISABLE. Without it GDK loads and probes a
  // GL driver when it opens the display, the longest step before the window can be built.
  if (gtk_get_minor_version() >= 16) {
    g_setenv("GDK_DISABLE", "gl", FALSE);
  } else {
    g_setenv("GDK_DEBUG", "gl-disable", FALSE);
  }
  g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  return as_found;
}

}  // namespace veltrane
