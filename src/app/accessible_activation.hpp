#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "glib/glib_source.hpp"
#include "glib/gobject_ptr.hpp"

namespace veltrane {

// Sees that a screen reader hears of the window's activation while it can find the window.
// GTK joins the accessibility bus as the window is first shown, and registers the window's
// accessible only when the registry has answered, a few round trips later; the activation it
// tells of meanwhile names an object that is not there yet, which Orca takes for gone. Where no
// window manager activates the window again, Orca then has no window to judge keys by and
// speaks each key typed, the password's too. So once GTK serves its accessible objects, and
// while a screen reader listens, GTK is asked to tell of the activation again until the telling
// is seen on the bus; a screen reader that heard the first ignores the next. All of it is seen
// from the bus itself, on a connection of its own; it gives up quietly where there is no
// accessibility bus, or once its bound has passed. GTK 4.8 has no call to tell again, and does
// nothing here.
class AccessibleActivation {
 public:
  explicit AccessibleActivation(GtkWindow* window);
  ~AccessibleActivation();
  AccessibleActivation(const AccessibleActivation&) = delete;
  AccessibleActivation& operator=(const AccessibleActivation&) = delete;

 private:
  static void OnSessionBus(GObject* source, GAsyncResult* result, gpointer self);
  static void OnConnected(GObject* source, GAsyncResult* result, gpointer self);
  static void OnActivated(GDBusConnection* bus, const char* sender, const char* path,
                          const char* interface, const char* signal, GVariant* parameters,
                          gpointer self);
  static void RunNext(gpointer self);
  void Connect(const char* address);
  void AskListeners();
  void FindGtk();
  void AskCache();
  void Watch();
  void Tell();
  void Later(void (AccessibleActivation::*next)(), guint milliseconds);
  void Stop();

  GtkWindow* m_window;
  gint64 m_deadline;
  GObjectPtr<GCancellable> m_cancellable;
  GObjectPtr<GDBusConnection> m_bus;
  // This process's connections on the bus other than the watch's own: GTK's, once it has one.
  std::vector<std::string> m_gtk_names;
  guint m_heard = 0;
  MainLoopSource m_later;
  void (AccessibleActivation::*m_next)() = nullptr;
};

}  // namespace veltrane
