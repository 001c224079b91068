#include "app/start_up.hpp"

#include <gtkmm/application.h>
#include <gtkmm/icontheme.h>

#include <memory>

#include "app/failure_report.hpp"
#include "app/form1.hpp"
#include "app/identity.hpp"

namespace veltrane {

namespace {

// GTK's cairo renderer draws this small window as well as its GL one and keeps a GL stack out
// of the process (about 60 MB on the benchmark). A renderer the user chose stays; the choice is
// taken back once the window exists, so that programs started from here are not affected.
class PreferCairoRenderer {
 public:
  PreferCairoRenderer() : m_set(g_getenv("GSK_RENDERER") == nullptr) {
    if (m_set) g_setenv("GSK_RENDERER", "cairo", FALSE);
  }
  ~PreferCairoRenderer() {
    if (m_set) g_unsetenv("GSK_RENDERER");
  }
  PreferCairoRenderer(const PreferCairoRenderer&) = delete;
  PreferCairoRenderer& operator=(const PreferCairoRenderer&) = delete;

 private:
  bool m_set;
};

// The icon set is built in, so that the window has its icon before it is installed as well.
void ShowIconThroughTheme() {
  Gtk::IconTheme::get_for_display(Gdk::Display::get_default())
      ->add_resource_path(kIconResourcePath);
  Gtk::Window::set_default_icon_name(kApplicationId);
}

}  // namespace

void LoadAndShow(Form1& window) {
  window.Load();
  window.present();
}

int RunProgram(const Settings& settings) {
  // NON_UNIQUE: a second start is a second, independent program, not a new window of the first.
  auto application = Gtk::Application::create(kApplicationId, Gio::Application::Flags::NON_UNIQUE);
  std::unique_ptr<Form1> window;
  application->signal_activate().connect([&] {
    InstallFailureFunnel();
    ShowIconThroughTheme();
    window = std::make_unique<Form1>(
        settings, std::make_unique<ClockSeededFraction>(), [&application] { application->quit(); });
    SetFailureDialogParent(window.get());
    application->add_window(*window);
    const PreferCairoRenderer renderer;
    LoadAndShow(*window);
  });
  const int status = application->run(0, nullptr);
  SetFailureDialogParent(nullptr);
  return status;
}

}  // namespace veltrane
