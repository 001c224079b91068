// The engine's minimum with gtkmm started first, as the program starts it, and nothing of
// gtkmm used after that: what the C++ bindings cost by themselves, in time and memory.
#include <gtkmm/application.h>

extern "C" {
void engine_minimum_prefer_software(void);
int engine_minimum_run(void);
}

int main() {
  engine_minimum_prefer_software();
  const auto application = Gtk::Application::create("net.veltrane.PhoneMinimumWithGtkmm",
                                                    Gio::Application::Flags::NON_UNIQUE);
  return engine_minimum_run();
}
