#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <vector>

#include "app/accessible_activation.hpp"
#include "app/build_time_settings.hpp"
#include "app/form1.hpp"
#include "glib/gobject_ptr.hpp"
#include "glib/signal_connection.hpp"

namespace veltrane {

// The program's start-up, in the order the start page needs. Constructing it builds the window
// and starts the start page, before the application registers on the session bus: WebKit
// starts its processes with the load, and registration runs while they come up. The window is
// shown when the application activates. GTK must be initialised first.
class StartUp {
 public:
  StartUp(GtkApplication* application, const BuildTimeSettings& settings,
          std::vector<std::string> environment_for_children);
  ~StartUp();
  StartUp(const StartUp&) = delete;
  StartUp& operator=(const StartUp&) = delete;

  Form1& window() { return *Form1Of(m_window.get()); }

 private:
  friend struct SignalTable;  // holds each handler against its signal
  static void OnActivate(GApplication* application, gpointer self);

  // Ours as well as GTK's, so that it may still be asked after it is closed.
  GObjectPtr<VeltraneForm1> m_window;
  SignalConnection m_activate;
  std::optional<AccessibleActivation> m_accessible_activation;
};

// Starts the program and runs the event loop until it ends. Reads no command line. Programs
// started from the window get the environment given.
int RunProgram(const BuildTimeSettings& settings,
               std::vector<std::string> environment_for_children);

}  // namespace veltrane
