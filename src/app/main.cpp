#include <glib.h>

#include "app/build_settings.hpp"
#include "app/ibus_key_order.hpp"
#include "app/identity.hpp"
#include "app/software_drawing.hpp"
#include "app/start_up.hpp"

int main() {
  // Before any thread and before the application object: GTK names the window (its Wayland
  // app_id, its X11 WM_CLASS) after the program, with or without a session bus.
  g_set_prgname(veltrane::kApplicationId);
  std::vector<std::string> environment_for_children = veltrane::PreferSoftwareDrawing();
  veltrane::KeepTypedKeysInOrder();
  return veltrane::RunProgram(veltrane::WithAsciiHosts(veltrane::BuildSettings()),
                               std::move(environment_for_children));
}
