#pragma once

#include <gtk/gtk.h>

#include <string>

#include "glib/signal_connection.hpp"

namespace veltrane {

// Has a screen reader speak each message once, when it is free, while the keyboard focus stays
// where it is. GTK 4.14 and later announce it. Before 4.14 GTK cannot announce, and Orca speaks
// a description change only of the widget that has the focus: there the message becomes the
// focused widget's description until the focus leaves it, or the next message comes. The only
// place where the two GTK versions differ.
class PoliteAnnouncer {
 public:
  // `source` is the widget the messages are about; it carries them itself.
  explicit PoliteAnnouncer(GtkWidget* source);
  PoliteAnnouncer(const PoliteAnnouncer&) = delete;
  PoliteAnnouncer& operator=(const PoliteAnnouncer&) = delete;

  // "" takes the last message back, so that the same words, when they come again, are spoken
  // again.
  void Say(const std::string& message);

 private:
  friend struct SignalTable;  // holds each handler against its signal
  static void OnMapped(GtkWidget* source, gpointer self);
  static void OnFocusChanged(GtkWindow* root, GParamSpec* property, gpointer self);
  void Withdraw();

  GtkWidget* m_source;
  GtkWidget* m_described = nullptr;  // the focused widget that carries the message
  SignalConnection m_focus_watch;
  SignalConnection m_export_watch;
};

}  // namespace veltrane
