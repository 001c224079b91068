#include "status/assistive/polite_announcer.hpp"

#include "status/assistive/accessible.hpp"

namespace veltrane {

namespace {

#if !GTK_CHECK_VERSION(4, 14, 0)
// The widget whose accessible has the focus: a field's inner text takes the keyboard focus, and
// the field around it is what assistive technology knows.
GtkWidget* FocusedAccessible(GtkWidget* source) {
  GtkRoot* root = gtk_widget_get_root(source);
  if (root == nullptr || !GTK_IS_WINDOW(root)) return nullptr;
  GtkWidget* focus = gtk_root_get_focus(root);
  if (focus == nullptr) return nullptr;
  GtkWidget* parent = gtk_widget_get_parent(focus);
  if (parent != nullptr && GTK_IS_EDITABLE(parent) &&
      gtk_editable_get_delegate(GTK_EDITABLE(parent)) == GTK_EDITABLE(focus)) {
    return parent;
  }
  return focus;
}
#endif

}  // namespace

PoliteAnnouncer::PoliteAnnouncer(GtkWidget* source) : m_source(source) {
#if !GTK_CHECK_VERSION(4, 14, 0)
  // GTK 4.8 keeps a widget away from assistive technology until it first takes the focus, and
  // then sends everything it was told meanwhile as changes, so Orca 43 spoke the source's
  // message twice on the first visit. A change of focusability brings it out at once; doing it
  // when the source is first shown lets each later message go out as it comes.
  m_export_watch = Connect<&PoliteAnnouncer::OnMapped>(m_source, "map", this, G_CONNECT_AFTER);
#endif
}

void PoliteAnnouncer::OnMapped(GtkWidget* source, gpointer self) {
  const bool focusable = gtk_widget_get_focusable(source);
  gtk_widget_set_focusable(source, !focusable);
  gtk_widget_set_focusable(source, focusable);
  static_cast<PoliteAnnouncer*>(self)->m_export_watch.Disconnect();
}

void PoliteAnnouncer::OnFocusChanged(GtkWindow*, GParamSpec*, gpointer self) {
  static_cast<PoliteAnnouncer*>(self)->Withdraw();
}

void PoliteAnnouncer::Say(const std::string& message) {
#if GTK_CHECK_VERSION(4, 14, 0)
  if (!message.empty()) {
    gtk_accessible_announce(GTK_ACCESSIBLE(m_source), message.c_str(),
                            GTK_ACCESSIBLE_ANNOUNCEMENT_PRIORITY_MEDIUM);
  }
#else
  Withdraw();
  if (message.empty()) return;
  GtkWidget* focused = FocusedAccessible(m_source);
  // The source carries its messages itself; with no focus there is nobody to tell.
  if (focused == nullptr || focused == m_source) return;
  m_described = focused;
  accessible::Describe(focused, message);
  m_focus_watch = Connect<&PoliteAnnouncer::OnFocusChanged>(
      gtk_widget_get_root(m_source), "notify::focus-widget", this, G_CONNECT_AFTER);
#endif
}

void PoliteAnnouncer::Withdraw() {
  m_focus_watch.Disconnect();
  if (m_described != nullptr) {
    gtk_accessible_reset_property(GTK_ACCESSIBLE(m_described), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION);
    m_described = nullptr;
  }
}

}  // namespace veltrane
