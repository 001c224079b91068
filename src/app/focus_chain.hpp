#pragma once

#include <gtk/gtk.h>

#include <vector>

#include "glib/signal_connection.hpp"

namespace veltrane {

// Tab and Shift+Tab walk these widgets in the given order, wrapping around; GTK's own order
// would follow their positions on screen instead. The window's key controller may outlive the
// chain, and its handler goes with the chain.
class FocusChain {
 public:
  FocusChain(GtkWidget* window, std::vector<GtkWidget*> order);
  FocusChain(const FocusChain&) = delete;
  FocusChain& operator=(const FocusChain&) = delete;

 private:
  friend struct SignalTable;  // holds each handler against its signal
  static gboolean OnKeyPressed(GtkEventControllerKey* keys, guint keyval, guint keycode,
                               GdkModifierType state, gpointer self);
  bool on_key_pressed(guint keyval, GdkModifierType state);
  std::size_t IndexOfFocus() const;

  GtkWidget* m_window;
  std::vector<GtkWidget*> m_order;
  SignalConnection m_key_pressed;
};

}  // namespace veltrane
