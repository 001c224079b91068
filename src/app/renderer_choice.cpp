/*
 * Copies the process environment and sets a default renderer in it.
 */
#include "app/renderer_choice.hpp"

#include <glib.h>

namespace veltrane {

std::vector<std::string> CurrentEnvironment() {
  gchar** entries = g_get_environ();
  std::vector<std::string> environment;
  for (gchar** entry = entries; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  g_strfreev(entries);
  return environment;
}

std::vector<std::string> PreferCairoRenderer() {
  // Must precede g_setenv, or the copy would contain the renderer set here.
  std::vector<std::string> as_found = CurrentEnvironment();
  // FALSE keeps a value that is already set.
  g_setenv("GSK_RENDERER", "cairo", FALSE);
  return as_found;
}

}  // namespace veltrane
