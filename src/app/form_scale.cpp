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
        // The fonts change with the scale, and what measures them (a caption's fit) measures
        // them again once GTK has drawn them.
        m_text_size.TellAgain();
      }) {}

void FormScale::Place() {
  m_xft_dpi = FittedXftDpi(m_text_xft_dpi, m_screen_width, m_form_width);
  m_changed(m_xft_dpi);
  // A window that its content shrank keeps the size it had until asked again.
  gtk_widget_queue_resize(m_window);
}

}  // namespace veltrane
