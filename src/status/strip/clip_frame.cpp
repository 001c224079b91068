/*
 * Stacks a child and a cover in one frame and clips both to its bounds. Setting or moving the
 * child only records its geometry and queues a resize; allocation then applies it, and each
 * snapshot draws the child, runs the drawn callback and last asks whether the cover goes on top.
 */
#include "status/strip/clip_frame.hpp"

namespace veltrane {

ClipFrame::ClipFrame() { set_overflow(Gtk::Overflow::HIDDEN); }

ClipFrame::~ClipFrame() {
  // GTK expects a widget's children to be unparented before the widget itself is finalized.
  RemoveChild();
  RemoveCover();
}

void ClipFrame::RemoveChild() {
  if (m_child != nullptr) m_child->unparent();
  m_child = nullptr;
}

void ClipFrame::SetCover(Gtk::Widget& cover, std::function<bool()> covers) {
  m_cover = &cover;
  m_covers = std::move(covers);
  cover.set_parent(*this);
  queue_resize();
}

void ClipFrame::RemoveCover() {
  if (m_cover != nullptr) m_cover->unparent();
  m_cover = nullptr;
  m_covers = nullptr;
}

void ClipFrame::SetChild(Gtk::Widget& child) {
  RemoveChild();
  m_child = &child;
  // A new child fills the frame until MoveChild gives it a box of its own.
  m_child_fills = true;
  child.set_parent(*this);
  queue_resize();
}

void ClipFrame::MoveChild(int x, int y, int width, int height) {
  m_child_fills = false;
  m_child_x = x;
  m_child_y = y;
  m_child_width = width;
  m_child_height = height;
  queue_resize();
}

Gtk::SizeRequestMode ClipFrame::get_request_mode_vfunc() const {
  return Gtk::SizeRequestMode::CONSTANT_SIZE;
}

void ClipFrame::measure_vfunc(Gtk::Orientation orientation, int /*for_size*/, int& minimum,
                              int& natural, int& minimum_baseline, int& natural_baseline) const {
  // GTK expects every child to be measured before it is allocated.
  for (Gtk::Widget* child : {m_child, m_cover}) {
    if (child == nullptr) continue;
    int child_min = 0, child_nat = 0, child_min_base = -1, child_nat_base = -1;
    child->measure(orientation, -1, child_min, child_nat, child_min_base, child_nat_base);
  }
  minimum = natural = 0;  // the size request alone
  minimum_baseline = natural_baseline = -1;
}

void ClipFrame::size_allocate_vfunc(int width, int height, int /*baseline*/) {
  if (m_cover != nullptr) m_cover->size_allocate(Gtk::Allocation(0, 0, width, height), -1);
  if (m_child == nullptr) return;
  // The offset may be negative: with x -8 and y -16, the child's point (8, 16) lands on the
  // frame's top left corner, and the hidden overflow cuts off what lies outside.
  m_child->size_allocate(m_child_fills ? Gtk::Allocation(0, 0, width, height)
                                       : Gtk::Allocation(m_child_x, m_child_y, m_child_width,
                                                         m_child_height),
                         -1);
}

void ClipFrame::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
  if (m_child != nullptr) snapshot_child(*m_child, snapshot);
  if (m_drawn) m_drawn();
  // An empty m_covers would throw when called, so a cover has to come with a function.
  if (m_cover != nullptr && m_cover->get_visible() && m_covers()) {
    snapshot_child(*m_cover, snapshot);
  }
}

}  // namespace veltrane
