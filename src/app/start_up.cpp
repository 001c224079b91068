#include "app/start_up.hpp"

#include <gtkmm/application.h>

#include <gtk/gtk.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "app/failure_report.hpp"
#include "app/identity.hpp"
#include "app/window_icon.hpp"

namespace veltrane {

StartUp::StartUp(const Glib::RefPtr<Gtk::Application>& application, const Settings& settings,
                 std::vector<std::string> environment_for_children)
    : m_window(settings, std::make_unique<ClockSeededFraction>(),
               [application = application.get()] { application->quit(); },
               std::move(environment_for_children)) {
  SetFailureDialogParent(&m_window);
  m_window.Load();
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
  ShowWindowIcon(G_APPLICATION(application->gobj()));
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
