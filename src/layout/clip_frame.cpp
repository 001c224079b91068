#include "layout/clip_frame.hpp"

namespace veltrane {

namespace {

// The frame's widget: GTK's side of a ClipFrame, which does the work.
struct VeltraneClipFrame {
  GtkWidget parent_instance;
  ClipFrame* owner;
};

struct VeltraneClipFrameClass {
  GtkWidgetClass parent_class;
};

GType veltrane_clip_frame_get_type();
G_DEFINE_TYPE(VeltraneClipFrame, veltrane_clip_frame, GTK_TYPE_WIDGET)

ClipFrame* OwnerOf(GtkWidget* widget) {
  return G_TYPE_CHECK_INSTANCE_CAST(widget, veltrane_clip_frame_get_type(), VeltraneClipFrame)
      ->owner;
}

void veltrane_clip_frame_init(VeltraneClipFrame* self) {
  self->owner = nullptr;
  gtk_widget_set_overflow(GTK_WIDGET(self), GTK_OVERFLOW_HIDDEN);
}

void ClipFrameWidgetDispose(GObject* object) {
  GtkWidget* widget = GTK_WIDGET(object);
  while (GtkWidget* child = gtk_widget_get_first_child(widget)) gtk_widget_unparent(child);
  if (ClipFrame* owner = OwnerOf(widget)) owner->Disposed();
  G_OBJECT_CLASS(veltrane_clip_frame_parent_class)->dispose(object);
}

GtkSizeRequestMode ClipFrameWidgetRequestMode(GtkWidget*) { return GTK_SIZE_REQUEST_CONSTANT_SIZE; }

void ClipFrameWidgetMeasure(GtkWidget* widget, GtkOrientation orientation, int, int* minimum,
                            int* natural, int* minimum_baseline, int* natural_baseline) {
  if (ClipFrame* owner = OwnerOf(widget)) owner->Measure(orientation);
  *minimum = *natural = 0;  // the size request alone
  *minimum_baseline = *natural_baseline = -1;
}

void ClipFrameWidgetSizeAllocate(GtkWidget* widget, int width, int height, int) {
  if (ClipFrame* owner = OwnerOf(widget)) owner->SizeAllocate(width, height);
}

void ClipFrameWidgetSnapshot(GtkWidget* widget, GtkSnapshot* snapshot) {
  if (ClipFrame* owner = OwnerOf(widget)) owner->Snapshot(snapshot);
}

void veltrane_clip_frame_class_init(VeltraneClipFrameClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = ClipFrameWidgetDispose;
  GtkWidgetClass* widget = GTK_WIDGET_CLASS(klass);
  widget->get_request_mode = ClipFrameWidgetRequestMode;
  widget->measure = ClipFrameWidgetMeasure;
  widget->size_allocate = ClipFrameWidgetSizeAllocate;
  widget->snapshot = ClipFrameWidgetSnapshot;
}

// The widget's own picture inside the offset that its parent draws it at.
GskRenderNode* PictureOf(GskRenderNode* drawn) {
  while (drawn != nullptr && gsk_render_node_get_node_type(drawn) == GSK_TRANSFORM_NODE) {
    drawn = gsk_transform_node_get_child(drawn);
  }
  return drawn;
}

void Allocate(GtkWidget* child, int x, int y, int width, int height) {
  const GtkAllocation allocation{x, y, width, height};
  gtk_widget_size_allocate(child, &allocation, -1);
}

}  // namespace

ClipFrame::ClipFrame()
    : m_widget(AdoptNew(GTK_WIDGET(g_object_new(veltrane_clip_frame_get_type(), nullptr)))) {
  G_TYPE_CHECK_INSTANCE_CAST(m_widget.get(), veltrane_clip_frame_get_type(), VeltraneClipFrame)
      ->owner = this;
}

ClipFrame::~ClipFrame() {
  RemoveChild();
  RemoveCover();
  G_TYPE_CHECK_INSTANCE_CAST(m_widget.get(), veltrane_clip_frame_get_type(), VeltraneClipFrame)
      ->owner = nullptr;
}

void ClipFrame::Unparent(GtkWidget*& child) {
  if (child != nullptr && gtk_widget_get_parent(child) == m_widget.get()) {
    gtk_widget_unparent(child);
  }
  child = nullptr;
}

void ClipFrame::Disposed() {
  m_child = nullptr;
  m_cover = nullptr;
}

void ClipFrame::RemoveChild() { Unparent(m_child); }

void ClipFrame::SetCover(GtkWidget* cover, std::function<bool()> covers) {
  m_cover = cover;
  m_covers = std::move(covers);
  gtk_widget_set_parent(cover, m_widget.get());
  gtk_widget_queue_resize(m_widget.get());
}

void ClipFrame::RemoveCover() {
  Unparent(m_cover);
  m_covers = nullptr;
}

void ClipFrame::SetChild(GtkWidget* child) {
  RemoveChild();
  m_child = child;
  m_child_fills = true;
  gtk_widget_set_parent(child, m_widget.get());
  gtk_widget_queue_resize(m_widget.get());
}

void ClipFrame::MoveChild(int x, int y, int width, int height) {
  m_child_fills = false;
  m_child_x = x;
  m_child_y = y;
  m_child_width = width;
  m_child_height = height;
  gtk_widget_queue_resize(m_widget.get());
}

void ClipFrame::Measure(GtkOrientation orientation) {
  // GTK expects every child to be measured before it is allocated.
  for (GtkWidget* child : {m_child, m_cover}) {
    if (child == nullptr) continue;
    gtk_widget_measure(child, orientation, -1, nullptr, nullptr, nullptr, nullptr);
  }
}

void ClipFrame::SizeAllocate(int width, int height) {
  if (m_cover != nullptr) Allocate(m_cover, 0, 0, width, height);
  if (m_child == nullptr) return;
  if (m_child_fills) {
    Allocate(m_child, 0, 0, width, height);
  } else {
    Allocate(m_child, m_child_x, m_child_y, m_child_width, m_child_height);
  }
}

void ClipFrame::Snapshot(GtkSnapshot* snapshot) {
  bool new_picture = false;
  if (m_child != nullptr) {
    GtkSnapshot* child_snapshot = gtk_snapshot_new();
    gtk_widget_snapshot_child(m_widget.get(), m_child, child_snapshot);
    GskRenderNode* drawn = gtk_snapshot_free_to_node(child_snapshot);
    GskRenderNode* picture = PictureOf(drawn);
    new_picture = picture != nullptr && picture != m_child_picture.get();
    if (new_picture) m_child_picture.reset(gsk_render_node_ref(picture));
    if (drawn != nullptr) {
      gtk_snapshot_append_node(snapshot, drawn);
      gsk_render_node_unref(drawn);
    }
  }
  if (new_picture && m_drawn) m_drawn();
  if (m_cover != nullptr && gtk_widget_get_visible(m_cover) && m_covers()) {
    gtk_widget_snapshot_child(m_widget.get(), m_cover, snapshot);
  }
}

}  // namespace veltrane
