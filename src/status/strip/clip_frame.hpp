#pragma once

#include <gtkmm/widget.h>

#include <functional>

namespace veltrane {

// Holds one child and shows only what of it falls inside the frame. The frame is as large as its
// size request, which its owner sets; the child's size never counts.
class ClipFrame : public Gtk::Widget {
 public:
  ClipFrame();
  ~ClipFrame() override;

  // The child filling the frame.
  void SetChild(Gtk::Widget& child);
  // The frame lets go of its child: a subclass that holds the child does so in its destructor,
  // while both still live.
  void RemoveChild();
  // The child at an offset and size of its own, which may exceed the frame, from now on.
  void MoveChild(int x, int y, int width, int height);
  // Told each time the frame is drawn anew, which it is when its child has new content to show.
  // Told while GTK draws: what it changes waits for the main loop.
  void OnDrawn(std::function<void()> drawn) { m_drawn = std::move(drawn); }
  // A widget over the child, filling the frame, drawn while it is shown and `covers` says so.
  // That is asked as each picture of the frame is taken, after OnDrawn: the first picture of
  // the child's new content can then be the first without the cover, a frame sooner than the
  // cover could hide itself.
  void SetCover(Gtk::Widget& cover, std::function<bool()> covers);
  // The cover lets go of the frame before it dies.
  void RemoveCover();

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void measure_vfunc(Gtk::Orientation orientation, int for_size, int& minimum, int& natural,
                     int& minimum_baseline, int& natural_baseline) const override;
  void size_allocate_vfunc(int width, int height, int baseline) override;
  void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

 private:
  Gtk::Widget* m_child = nullptr;
  bool m_child_fills = false;
  int m_child_x = 0;
  int m_child_y = 0;
  int m_child_width = 0;
  int m_child_height = 0;
  std::function<void()> m_drawn;
  Gtk::Widget* m_cover = nullptr;
  std::function<bool()> m_covers;
};

}  // namespace veltrane
