#include "app/focus_chain.hpp"

#include <gdk/gdkkeysyms.h>

namespace veltrane {

FocusChain::FocusChain(GtkWidget* window, std::vector<GtkWidget*> order)
    : m_window(window), m_order(std::move(order)) {
  GtkEventController* keys = gtk_event_controller_key_new();
  // Capture phase, so that a focused web view cannot swallow Tab.
  gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
  m_key_pressed = Connect<&FocusChain::OnKeyPressed>(keys, "key-pressed", this);
  gtk_widget_add_controller(window, keys);
}

gboolean FocusChain::OnKeyPressed(GtkEventControllerKey*, guint keyval, guint,
                                  GdkModifierType state, gpointer self) {
  return static_cast<FocusChain*>(self)->on_key_pressed(keyval, state);
}

// Climbs from the focused widget through its parents, because the focus often sits on an inner
// child, such as the text inside an entry. Gives the list's size when nothing listed holds the
// focus.
std::size_t FocusChain::IndexOfFocus() const {
  GtkWidget* focus = gtk_root_get_focus(gtk_widget_get_root(m_window));
  for (std::size_t i = 0; i < m_order.size(); ++i) {
    for (GtkWidget* w = focus; w != nullptr; w = gtk_widget_get_parent(w)) {
      if (w == m_order[i]) return i;
    }
  }
  return m_order.size();
}

bool FocusChain::on_key_pressed(guint keyval, GdkModifierType state) {
  const bool backward = keyval == GDK_KEY_ISO_Left_Tab ||
                        (keyval == GDK_KEY_Tab && (state & GDK_SHIFT_MASK) == GDK_SHIFT_MASK);
  if (keyval != GDK_KEY_Tab && keyval != GDK_KEY_ISO_Left_Tab && keyval != GDK_KEY_KP_Tab) {
    return false;
  }
  const std::size_t count = m_order.size();
  const std::size_t current = IndexOfFocus();
  std::size_t next;
  if (current == count) {
    next = backward ? count - 1 : 0;
  } else {
    // Adding count before subtracting keeps the unsigned index from wrapping: with 8 widgets, back
    // from 0 is (0 + 8 - 1) % 8 = 7.
    next = backward ? (current + count - 1) % count : (current + 1) % count;
  }
  gtk_widget_grab_focus(m_order[next]);
  return true;
}

}  // namespace veltrane
