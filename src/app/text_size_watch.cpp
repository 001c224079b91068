#include "app/text_size_watch.hpp"

#include <utility>

#include "layout/pixels.hpp"

namespace veltrane {

TextSizeWatch::TextSizeWatch(GtkWindow* window, std::function<void(int xft_dpi)> changed)
    : m_window(GTK_WIDGET(window)), m_changed(std::move(changed)) {
  m_setting = Connect<&TextSizeWatch::OnSettingChanged>(
      gtk_settings_get_default(), "notify::gtk-xft-dpi", this, G_CONNECT_AFTER);
}

void TextSizeWatch::OnSettingChanged(GtkSettings*, GParamSpec*, gpointer self) {
  static_cast<TextSizeWatch*>(self)->Changed();
}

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
  m_restyled.Stop();
  m_after_picture = nullptr;
  GdkFrameClock* clock = gtk_widget_get_frame_clock(m_window);
  if (clock == nullptr) return then();  // not shown yet: it is styled anew when it is
  m_after_picture = std::move(then);
  m_painted = Connect<&TextSizeWatch::OnPaint>(clock, "paint", this, G_CONNECT_AFTER);
}

void TextSizeWatch::OnPaint(GdkFrameClock*, gpointer self) {
  auto* watch = static_cast<TextSizeWatch*>(self);
  watch->m_restyled.StartIdle<&TextSizeWatch::RunAfterPicture>(watch);
  watch->m_painted.Disconnect();
}

void TextSizeWatch::RunAfterPicture(gpointer self) {
  // What runs may ask for the next picture.
  const std::function<void()> then =
      std::exchange(static_cast<TextSizeWatch*>(self)->m_after_picture, nullptr);
  then();
}

}  // namespace veltrane
