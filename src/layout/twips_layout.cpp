#include "layout/twips_layout.hpp"

#include "layout/pixels.hpp"

namespace veltrane {

TwipsLayout::TwipsLayout(GtkFixed* container, int xft_dpi)
    : m_container(container), m_xft_dpi(xft_dpi) {}

// Sized from its rounded edges, not its rounded size: a child that reaches its container's edge
// ends on that edge at every text size, and two children that meet still meet.
void TwipsLayout::Put(GtkWidget* child, TwipsBox box) {
  Put(child, box.left, box.top);
  OnScale([child, box](int xft_dpi) {
    gtk_widget_set_size_request(
        child,
        veltrane::Pixels(box.left + box.width, xft_dpi) - veltrane::Pixels(box.left, xft_dpi),
        veltrane::Pixels(box.top + box.height, xft_dpi) - veltrane::Pixels(box.top, xft_dpi));
  });
}

void TwipsLayout::Put(GtkWidget* child, int left, int top) {
  gtk_fixed_put(m_container, child, 0, 0);
  OnScale([this, child, left, top](int xft_dpi) {
    gtk_fixed_move(m_container, child, veltrane::Pixels(left, xft_dpi),
                   veltrane::Pixels(top, xft_dpi));
  });
}

void TwipsLayout::Size(GtkWidget* widget, int width, int height) {
  OnScale([widget, width, height](int xft_dpi) {
    gtk_widget_set_size_request(widget, veltrane::Pixels(width, xft_dpi),
                                veltrane::Pixels(height, xft_dpi));
  });
}

void TwipsLayout::OnScale(std::function<void(int xft_dpi)> apply) {
  apply(m_xft_dpi);
  m_placements.push_back(std::move(apply));
}

// At the same scale too: what measures the fonts (a caption's fit) measures them again.
void TwipsLayout::ScaleTo(int xft_dpi) {
  m_xft_dpi = xft_dpi;
  for (const auto& place : m_placements) place(xft_dpi);
}

int TwipsLayout::Pixels(int twips) const { return veltrane::Pixels(twips, m_xft_dpi); }

}  // namespace veltrane
