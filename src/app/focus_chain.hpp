#pragma once

#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/widget.h>
#include <sigc++/trackable.h>

#include <vector>

namespace veltrane {

// Tab and Shift+Tab walk these widgets in the given order, wrapping around; GTK's own order
// would follow their positions on screen instead. Trackable: the window's key controller may
// outlive the chain, and its handler must go with the chain.
class FocusChain : public sigc::trackable {
 public:
  FocusChain(Gtk::Widget& window, std::vector<Gtk::Widget*> order);

 private:
  bool on_key_pressed(guint keyval, guint keycode, Gdk::ModifierType state);
  std::size_t IndexOfFocus() const;

  Gtk::Widget& m_window;
  std::vector<Gtk::Widget*> m_order;
};

}  // namespace veltrane
