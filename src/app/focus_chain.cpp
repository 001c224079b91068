#include "app/focus_chain.hpp"

#include <gdk/gdkkeysyms.h>
#include <gtkmm/root.h>

namespace veltrane {

FocusChain::FocusChain(Gtk::Widget& window, std::vector<Gtk::Widget*> order)
    : m_window(window), m_order(std::move(order)) {
  auto keys = Gtk::EventControllerKey::create();
  // Capture phase, so that a focused web view cannot swallow Tab.
  keys->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
  keys->signal_key_pressed().connect(sigc::mem_fun(*this, &FocusChain::on_key_pressed), false);
  window.add_controller(keys);
}

std::size_t FocusChain::IndexOfFocus() const {
  const Gtk::Widget* focus = m_window.get_root()->get_focus();
  for (std::size_t i = 0; i < m_order.size(); ++i) {
    for (const Gtk::Widget* w = focus; w != nullptr; w = w->get_parent()) {
      if (w == m_order[i]) return i;
    }
  }
  return m_order.size();
}

bool FocusChain::on_key_pressed(guint keyval, guint, Gdk::ModifierType state) {
  const bool backward = keyval == GDK_KEY_ISO_Left_Tab ||
                        (keyval == GDK_KEY_Tab &&
                         (state & Gdk::ModifierType::SHIFT_MASK) == Gdk::ModifierType::SHIFT_MASK);
  if (keyval != GDK_KEY_Tab && keyval != GDK_KEY_ISO_Left_Tab && keyval != GDK_KEY_KP_Tab) {
    return false;
  }
  const std::size_t count = m_order.size();
  const std::size_t current = IndexOfFocus();
  std::size_t next;
  if (current == count) {
    next = backward ? count - 1 : 0;
  } else {
    next = backward ? (current + count - 1) % count : (current + 1) % count;
  }
  m_order[next]->grab_focus();
  return true;
}

}  // namespace veltrane
