#include "status/assistive/status_bar_text.hpp"

#include "status/assistive/accessible.hpp"

namespace veltrane {

StatusBarText::StatusBarText()
    : m_frame(AdoptNew(veltrane_clip_frame_new())), m_text(AdoptNew(gtk_label_new(nullptr))) {
  GtkWidget* frame = m_frame.get();
  gtk_widget_set_name(frame, "StatusBarText");
  gtk_widget_set_can_target(frame, FALSE);
#if GTK_CHECK_VERSION(4, 14, 0)
  accessible::SetRole(frame, GTK_ACCESSIBLE_ROLE_STATUS);
  // A paragraph, not a label: Orca speaks the loose labels of a group when the focus enters it,
  // and would speak the page's text once more as the window opens.
  accessible::SetRole(m_text.get(), GTK_ACCESSIBLE_ROLE_PARAGRAPH);
#else
  // GTK 4.8 never marks a status bar as showing, so no screen reader finds it there; kept out of
  // the tree, so that the text is not met a second time on the way.
  accessible::Hide(frame);
#endif
  // One line at most, however long the page's text: the strip in front is no bigger.
  GtkLabel* label = GTK_LABEL(m_text.get());
  gtk_label_set_ellipsize(label, PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(label, TRUE);
  gtk_label_set_xalign(label, 0);
  veltrane_clip_frame_set_child(VELTRANE_CLIP_FRAME(frame), m_text.get());
}

void StatusBarText::SetText(const std::string& text) {
  gtk_label_set_text(GTK_LABEL(m_text.get()), text.c_str());
}

}  // namespace veltrane
