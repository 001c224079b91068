#include "app/start_up.hpp"

#include <gtkmm/application.h>

#include <memory>

#include "app/failure_report.hpp"
#include "app/form1.hpp"

namespace veltrane {

void LoadAndShow(Form1& window) {
  window.Load();
  window.present();
}

int RunProgram(const Settings& settings, const char* application_id) {
  // NON_UNIQUE: a second start is a second, independent program, not a new window of the first.
  auto application = Gtk::Application::create(application_id, Gio::Application::Flags::NON_UNIQUE);
  std::unique_ptr<Form1> window;
  application->signal_activate().connect([&] {
    InstallFailureFunnel();
    window = std::make_unique<Form1>(
        settings, std::make_unique<ClockSeededFraction>(), [&application] { application->quit(); });
    SetFailureDialogParent(window.get());
    application->add_window(*window);
    LoadAndShow(*window);
  });
  const int status = application->run(0, nullptr);
  SetFailureDialogParent(nullptr);
  return status;
}

}  // namespace veltrane
