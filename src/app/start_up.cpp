#include "app/start_up.hpp"

#include <gtkmm/application.h>
#include <gtkmm/icontheme.h>

#include <gtk/gtk.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "app/failure_report.hpp"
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

StartUp::StartUp(const Glib::RefPtr<Gtk::Application>& application, const Settings& settings,
                 std::vector<std::string> environment_for_children)
    : m_window(settings, std::make_unique<ClockSeededFraction>(),
               [application = application.get()] { application->quit(); },
               std::move(environment_for_children)) {
  SetFailureDialogParent(&m_window);
  m_window.Load();
  application->signal_startup().connect(&ShowIconThroughTheme);
  application->signal_activate().connect([this, application = application.get()] {
    application->add_window(m_window);
    m_window.present();
  });
}

StartUp::~StartUp() { SetFailureDialogParent(nullptr); }

int RunProgram(const Settings& settings, std::vector<std::string> environment_for_children) {
  // NON_UNIQUE: a second start is a second, independent program, not a new window of the first.
  // Created first, so that the processes WebKit starts know the program's id.
  auto application = Gtk::Application::create(kApplicationId, Gio::Application::Flags::NON_UNIQUE);
  InstallFailureFunnel();
  gtk_init();
  std::optional<StartUp> start_up;
  try {
    start_up.emplace(application, settings, std::move(environment_for_children));
  } catch (...) {
    // A window that cannot be built is reported as any failure is.
    ReportCurrentException();
    return EXIT_FAILURE;
  }
  return application->run(0, nullptr);
}

}  // namespace veltrane
