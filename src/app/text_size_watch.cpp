#include "app/text_size_watch.hpp"

#include "status/glib_source.hpp"
#include "status/strip/pixels.hpp"

namespace veltrane {

TextSizeWatch::TextSizeWatch(GtkWindow* window, std::function<void(int xft_dpi)> changed)
    : m_window(GTK_WIDGET(window)), m_changed(std::move(changed)) {
  m_setting = Connect<void(GObject*, GParamSpec*)>(
      gtk_settings_get_default(), "notify::gtk-xft-dpi",
      [this](GObject*, GParamSpec*) { Changed(); }, G_CONNECT_AFTER);
}

TextSizeWatch::~TextSizeWatch() { StopSource(m_restyled); }

int TextSizeWatch::Current() {
  int xft_dpi = 0;
  g_object_get(gtk_settings_get_default(), "gtk-xft-dpi", &xft_dpi, nullptr);
  return xft_dpi > 0 ? xft_dpi : kStandardXftDpi;
}

void TextSizeWatch::Changed() {
  if (m_change_pending) return;  // it reads the setting when it comes
  m_change_pending = true;
  // GTK styles the window again before it paints it; what the change does to the layout waits
  // until the main loop is idle after that.
  AfterNextPicture([this] {
    m_change_pending = false;
    m_changed(Current());
    // A window that its content shrank by a pixel while it was being resized keeps the size it
    // was passing through (GTK 4.18 on X11): it is asked once more, after the new layout.
    AfterNextPicture([this] { gtk_widget_queue_resize(m_window); });
  });
}

void TextSizeWatch::AfterNextPicture(std::function<void()> then) {
  m_painted.Disconnect();
  StopSource(m_restyled);
  GdkFrameClock* clock = gtk_widget_get_frame_clock(m_window);
  if (clock == nullptr) return then();  // not shown yet: it is styled anew when it is
  m_then = std::move(then);
  m_painted = Connect<void(GdkFrameClock*)>(
      clock, "paint",
      [this](GdkFrameClock*) {
        m_painted.Disconnect();
        StopSource(m_restyled);
        m_restyled = g_idle_add(&TextSizeWatch::RunIdle, this);
      },
      G_CONNECT_AFTER);
}

gboolean TextSizeWatch::RunIdle(gpointer self) {
  auto* watch = static_cast<TextSizeWatch*>(self);
  watch->m_restyled = 0;
  // The work may ask for the next picture, and with it a new m_then.
  const std::function<void()> then = std::move(watch->m_then);
  watch->m_then = nullptr;
  try {
    then();
  } catch (...) {
    HandleEscapedFailure();
  }
  return G_SOURCE_REMOVE;
}

}  // namespace veltrane
