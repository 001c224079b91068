#include "status/assistive/status_bar_text.hpp"

#include "status/assistive/accessible.hpp"

namespace veltrane {

StatusBarText::StatusBarText() {
  set_name("StatusBarText");
  set_can_target(false);
#if GTK_CHECK_VERSION(4, 14, 0)
  accessible::SetRole(*this, GTK_ACCESSIBLE_ROLE_STATUS);
  // A paragraph, not a label: Orca speaks the loose labels of a group when the focus enters it,
  // and would speak the page's text once more as the window opens.
  accessible::SetRole(m_text, GTK_ACCESSIBLE_ROLE_PARAGRAPH);
#else
  // GTK 4.8 never marks a status bar as showing, so no screen reader finds it there; kept out of
  // the tree, so that the text is not met a second time on the way.
  accessible::Hide(*this);
#endif
  // One line at most, however long the page's text: the strip in front is no bigger.
  m_text.set_ellipsize(Pango::EllipsizeMode::END);
  m_text.set_single_line_mode(true);
  m_text.set_xalign(0);
  SetChild(m_text);
}

void StatusBarText::SetText(const std::string& text) { m_text.set_text(text); }

}  // namespace veltrane
