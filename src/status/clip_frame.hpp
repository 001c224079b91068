#pragma once

#include <gtkmm/widget.h>

#include <functional>

namespace veltrane {

// Holds one child at a fixed offset and size, which may exceed the frame, and shows only what
// falls inside the frame. The frame's own size ignores the child's.
class ClipFrame : public Gtk::Widget {
 public:
  ClipFrame(int width, int height);
  ~ClipFrame() override;

  void SetChild(Gtk::Widget& child, int x, int y, int width, int height);
  // For a new text size.
  void Resize(int width, int height);
  void MoveChild(int x, int y, int width, int height);
  // Told each time the frame is drawn anew, which it is when its child has new content to show.
  // Told while GTK draws: what it changes waits for the main loop.
  void OnDrawn(std::function<void()> drawn) { m_drawn = std::move(drawn); }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void measure_vfunc(Gtk::Orientation orientation, int for_size, int& minimum, int& natural,
                     int& minimum_baseline, int& natural_baseline) const override;
  void size_allocate_vfunc(int width, int height, int baseline) override;
  void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

 private:
  int m_width = 0;
  int m_height = 0;
  Gtk::Widget* m_child = nullptr;
  int m_child_x = 0;
  int m_child_y = 0;
  int m_child_width = 0;
  int m_child_height = 0;
  std::function<void()> m_drawn;
};

}  // namespace veltrane
