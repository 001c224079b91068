#include "status/assistive/polite_announcer.hpp"

#include <gtk/gtk.h>
#include <gtkmm/root.h>
#include <gtkmm/window.h>

#include "status/assistive/accessible.hpp"

namespace veltrane {

namespace {

#if !GTK_CHECK_VERSION(4, 14, 0)
// The widget whose accessible has the focus: a field's inner text takes the keyboard focus, and
// the field around it is what assistive technology knows.
Gtk::Widget* FocusedAccessible(Gtk::Widget& source) {
  auto* window = dynamic_cast<Gtk::Window*>(source.get_root());
  if (window == nullptr) return nullptr;
  Gtk::Widget* focus = window->get_focus();
  if (focus == nullptr) return nullptr;
  Gtk::Widget* parent = focus->get_parent();
  if (parent != nullptr && GTK_IS_EDITABLE(parent->gobj()) &&
      gtk_editable_get_delegate(GTK_EDITABLE(parent->gobj())) == GTK_EDITABLE(focus->gobj())) {
    return parent;
  }
  return focus;
}
#endif

}  // namespace

PoliteAnnouncer::PoliteAnnouncer(Gtk::Widget& source) : m_source(source) {
#if !GTK_CHECK_VERSION(4, 14, 0)
  // GTK 4.8 keeps a widget away from assistive technology until it first takes the focus, and
  // then sends everything it was told meanwhile as changes, so Orca 43 spoke the source's
  // message twice on the first visit. A change of focusability brings it out at once; doing it
  // when the source is first shown lets each later message go out as it comes.
  m_export_watch = m_source.signal_map().connect([this] {
    m_export_watch.disconnect();
    const bool focusable = m_source.get_focusable();
    m_source.set_focusable(!focusable);
    m_source.set_focusable(focusable);
  });
#endif
}

PoliteAnnouncer::~PoliteAnnouncer() {
  m_focus_watch.disconnect();
  m_export_watch.disconnect();
}

void PoliteAnnouncer::Say(const std::string& message) {
#if GTK_CHECK_VERSION(4, 14, 0)
  if (!message.empty()) {
    gtk_accessible_announce(GTK_ACCESSIBLE(m_source.gobj()), message.c_str(),
                            GTK_ACCESSIBLE_ANNOUNCEMENT_PRIORITY_MEDIUM);
  }
#else
  Withdraw();
  if (message.empty()) return;
  Gtk::Widget* focused = FocusedAccessible(m_source);
  // The source carries its messages itself; with no focus there is nobody to tell.
  if (focused == nullptr || focused == &m_source) return;
  m_described = focused;
  accessible::Describe(*focused, message);
  auto* window = dynamic_cast<Gtk::Window*>(m_source.get_root());
  m_focus_watch = window->property_focus_widget().signal_changed().connect([this] { Withdraw(); });
#endif
}

void PoliteAnnouncer::Withdraw() {
  m_focus_watch.disconnect();
  if (m_described != nullptr) {
    gtk_accessible_reset_property(GTK_ACCESSIBLE(m_described->gobj()),
                                  GTK_ACCESSIBLE_PROPERTY_DESCRIPTION);
    m_described = nullptr;
  }
}

}  // namespace veltrane
