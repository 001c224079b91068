#include "app/start_up.hpp"

#include <cstdlib>
#include <memory>
#include <optional>

#include "app/caption_fonts.hpp"
#include "app/failure_report.hpp"
#include "app/identity.hpp"
#include "app/window_icon.hpp"
#include "glib/gobject_ptr.hpp"

namespace veltrane {

StartUp::StartUp(GtkApplication* application, const BuildTimeSettings& settings,
                 std::vector<std::string> environment_for_children)
    : m_window(VELTRANE_FORM1(g_object_ref(NewForm1(
          settings, std::make_unique<ClockSeededFraction>(),
          [application] { g_application_quit(G_APPLICATION(application)); },
          std::move(environment_for_children))))) {
  SetFailureDialogParent(GTK_WINDOW(m_window.get()));
  window().Load();
  m_activate = Connect<&StartUp::OnActivate>(application, "activate", this, G_CONNECT_AFTER);
}

void StartUp::OnActivate(GApplication* application, gpointer self) {
  auto* start_up = static_cast<StartUp*>(self);
  GtkWindow* window = GTK_WINDOW(start_up->m_window.get());
  gtk_application_add_window(GTK_APPLICATION(application), window);
  gtk_window_present(window);
  start_up->m_accessible_activation.emplace(window);
}

StartUp::~StartUp() {
  // GTK destroys a window once: one that its user has closed is left as it is.
  gtk_window_destroy(GTK_WINDOW(m_window.get()));
  SetFailureDialogParent(nullptr);
}

int RunProgram(const BuildTimeSettings& settings,
               std::vector<std::string> environment_for_children) {
  // NON_UNIQUE: a second start is a second, independent program, not a new window of the first.
  // Created first, so that the processes WebKit starts know the program's id.
  const GObjectPtr<GtkApplication> application(
      gtk_application_new(kApplicationId, G_APPLICATION_NON_UNIQUE));
  InstallFailureFunnel();
  CaptionFontSubsets caption_fonts;
  gtk_init();
  ShowWindowIcon(G_APPLICATION(application.get()));
  caption_fonts.Ready();
  std::optional<StartUp> start_up;
  try {
    start_up.emplace(application.get(), settings, std::move(environment_for_children));
  } catch (...) {
    // A window that cannot be built is reported as any failure is.
    ReportCurrentException();
    return EXIT_FAILURE;
  }
  return g_application_run(G_APPLICATION(application.get()), 0, nullptr);
}

}  // namespace veltrane
