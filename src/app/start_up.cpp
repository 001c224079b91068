#include "app/start_up.hpp"

#include <gtkmm/application.h>
#include <gtkmm/icontheme.h>

#include <memory>

#include "app/failure_report.hpp"
#include "app/form1.hpp"
#include "app/identity.hpp"

namespace veltrane {

namespace {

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

int RunProgram(const Settings& settings, std::vector<std::string> environment_for_children) {
  // NON_UNIQUE: a second start is a second, independent program, not a new window of the first.
  auto application = Gtk::Application::create(kApplicationId, Gio::Application::Flags::NON_UNIQUE);
  std::unique_ptr<Form1> window;
  application->signal_activate().connect([&] {
    InstallFailureFunnel();
    ShowIconThroughTheme();
    window = std::make_unique<Form1>(settings, std::make_unique<ClockSeededFraction>(),
                                     [&application] { application->quit(); },
                                     std::move(environment_for_children));
    SetFailureDialogParent(window.get());
    application->add_window(*window);
    LoadAndShow(*window);
  });
  const int status = application->run(0, nullptr);
  SetFailureDialogParent(nullptr);
  return status;
}

}  // namespace veltrane
