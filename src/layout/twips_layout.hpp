#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <vector>

namespace veltrane {

struct TwipsBox {
  int left, top, width, height;
};

// Places the children of a container by boxes in twips, and places them all again when the
// desktop's text size changes.
class TwipsLayout {
 public:
  TwipsLayout(GtkFixed* container, int xft_dpi);

  // The child at its box, measured from the container's top-left corner.
  void Put(GtkWidget* child, TwipsBox box);
  // The child at that place, at its own size or at one that it sets itself.
  void Put(GtkWidget* child, int left, int top);
  // A widget whose size only follows the text size: the container itself, or one that its
  // owner places.
  void Size(GtkWidget* widget, int width, int height);
  // Work of the owner's at each text size, this one first.
  void OnScale(std::function<void(int xft_dpi)> apply);

  void ScaleTo(int xft_dpi);
  int xft_dpi() const { return m_xft_dpi; }
  int Pixels(int twips) const;

 private:
  GtkFixed* m_container;
  int m_xft_dpi;
  std::vector<std::function<void(int)>> m_placements;
};

}  // namespace veltrane
