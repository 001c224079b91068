#pragma once

#include <gtk/gtk.h>

#include <string>

#include "glib/gobject_ptr.hpp"
#include "layout/clip_frame.hpp"

namespace veltrane {

// What a screen reader's "read status bar" finds: a status bar that holds the text of the page
// the strip shows. It lies beneath the strip, which covers it, so that nobody sees it twice. The
// strip cannot be the status bar itself: GTK 4.18 takes both the name and the description from
// a widget with that role, and with them what the strip says when it takes the focus.
class StatusBarText {
 public:
  StatusBarText();
  StatusBarText(const StatusBarText&) = delete;
  StatusBarText& operator=(const StatusBarText&) = delete;

  GtkWidget* widget() const { return m_frame.get(); }
  void SetText(const std::string& text);

 private:
  GObjectPtr<GtkWidget> m_frame;
  GObjectPtr<GtkWidget> m_text;
};

}  // namespace veltrane
