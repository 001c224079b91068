#include "app/form_scale.hpp"

#include <utility>

#include "layout/screen_fit.hpp"

namespace veltrane {

FormScale::FormScale(GtkWindow* window, int form_width, std::function<void(int xft_dpi)> changed)
    : m_window(GTK_WIDGET(window)),
      m_form_width(form_width),
      m_changed(std::move(changed)),
      m_text_size(window,
                  [this](int text_xft_dpi) {
                    m_text_xft_dpi = text_xft_dpi;
                    Place();
                  }),
      m_screen(window, [this](int width, int) {
        m_screen_width = width;
        Place();
        PlaceAgainOnceDrawn();
      }) {
  // Text is measured anew at a new window scale (an output of scale 2, entered after the first
  // picture): what measures it measures it again.
  m_scale_factor = Connect<&FormScale::OnScaleFactor>(m_window, "notify::scale-factor", this,
                                                      G_CONNECT_AFTER);
}

// The fonts change with the scale, and what measures them (a caption's fit) measures them again
// once GTK has drawn them: after the next picture, or, before the window first shows (a phone's
// width is known before that), after its first.
void FormScale::PlaceAgainOnceDrawn() {
  if (gtk_widget_get_mapped(m_window)) {
    m_text_size.TellAgain();
    return;
  }
  m_mapped = Connect<&FormScale::OnMap>(m_window, "map", this, G_CONNECT_AFTER);
}

void FormScale::OnScaleFactor(GtkWidget*, GParamSpec*, gpointer self) {
  static_cast<FormScale*>(self)->PlaceAgainOnceDrawn();
}

void FormScale::OnMap(GtkWidget*, gpointer self) {
  auto* scale = static_cast<FormScale*>(self);
  scale->m_mapped.Disconnect();
  scale->m_text_size.TellAgain();
}

void FormScale::Place() {
  m_xft_dpi = FittedXftDpi(m_text_xft_dpi, m_screen_width, m_form_width);
  m_changed(m_xft_dpi);
  // A window that its content shrank keeps the size it had until asked again.
  gtk_widget_queue_resize(m_window);
}

}  // namespace veltrane
