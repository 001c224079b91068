#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>

#include "glib/gobject_ptr.hpp"

namespace veltrane {

// Holds one child and shows only what of it falls inside the frame. The frame is as large as its
// size request, which its owner sets; the child's size never counts.
class ClipFrame {
 public:
  ClipFrame();
  ~ClipFrame();
  ClipFrame(const ClipFrame&) = delete;
  ClipFrame& operator=(const ClipFrame&) = delete;

  GtkWidget* widget() const { return m_widget.get(); }

  // The child filling the frame.
  void SetChild(GtkWidget* child);
  // The frame lets go of its child.
  void RemoveChild();
  // The child at an offset and size of its own, which may exceed the frame, from now on.
  void MoveChild(int x, int y, int width, int height);
  // Told each time the child has a new picture to show, as the frame is drawn with it; not when
  // the frame is drawn again for its cover alone, whose child's picture is then the one before.
  // Told while GTK draws: what it changes waits for the main loop.
  void OnDrawn(std::function<void()> drawn) { m_drawn = std::move(drawn); }
  // A widget over the child, filling the frame, drawn while it is shown and `covers` says so.
  // That is asked as each picture of the frame is taken, after OnDrawn: the first picture of
  // the child's new content can then be the first without the cover, a frame sooner than the
  // cover could hide itself.
  void SetCover(GtkWidget* cover, std::function<bool()> covers);
  // The cover lets go of the frame before it dies.
  void RemoveCover();

  // What the frame's widget asks of its owner; see the GTK widget's vfuncs of the same names.
  void Measure(GtkOrientation orientation);
  void SizeAllocate(int width, int height);
  void Snapshot(GtkSnapshot* snapshot);
  // The widget is being disposed, and has let go of its children.
  void Disposed();

 private:
  void Unparent(GtkWidget*& child);

  GObjectPtr<GtkWidget> m_widget;
  GtkWidget* m_child = nullptr;
  bool m_child_fills = false;
  int m_child_x = 0;
  int m_child_y = 0;
  int m_child_width = 0;
  int m_child_height = 0;
  std::function<void()> m_drawn;
  // The child's picture as last drawn: GTK keeps a widget's picture until the widget asks to be
  // drawn again, so a new one is a new object.
  std::unique_ptr<GskRenderNode, decltype(&gsk_render_node_unref)> m_child_picture{
      nullptr, &gsk_render_node_unref};
  GtkWidget* m_cover = nullptr;
  std::function<bool()> m_covers;
};

}  // namespace veltrane
