#include "layout/clip_frame.hpp"

#include <initializer_list>

struct _VeltraneClipFrame {
  GtkWidget parent_instance;

  GtkWidget* child;
  gboolean child_fills;
  GtkAllocation child_box;
  // The child's picture as last drawn: GTK keeps a widget's picture until the widget asks to be
  // drawn again, so a new one is a new object.
  GskRenderNode* child_picture;
  GtkWidget* cover;
  gboolean cover_drawn;
};

G_DEFINE_FINAL_TYPE(VeltraneClipFrame, veltrane_clip_frame, GTK_TYPE_WIDGET)

namespace {

enum { kChildDrawn, kSignalCount };
guint signals[kSignalCount];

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

void Dispose(GObject* object) {
  VeltraneClipFrame* self = VELTRANE_CLIP_FRAME(object);
  g_clear_pointer(&self->child, gtk_widget_unparent);
  g_clear_pointer(&self->cover, gtk_widget_unparent);
  g_clear_pointer(&self->child_picture, gsk_render_node_unref);
  G_OBJECT_CLASS(veltrane_clip_frame_parent_class)->dispose(object);
}

GtkSizeRequestMode RequestMode(GtkWidget*) { return GTK_SIZE_REQUEST_CONSTANT_SIZE; }

void Measure(GtkWidget* widget, GtkOrientation orientation, int, int* minimum, int* natural,
             int* minimum_baseline, int* natural_baseline) {
  VeltraneClipFrame* self = VELTRANE_CLIP_FRAME(widget);
  // GTK expects every child to be measured before it is allocated.
  for (GtkWidget* child : {self->child, self->cover}) {
    if (child == nullptr) continue;
    gtk_widget_measure(child, orientation, -1, nullptr, nullptr, nullptr, nullptr);
  }
  *minimum = *natural = 0;  // the size request alone
  *minimum_baseline = *natural_baseline = -1;
}

void SizeAllocate(GtkWidget* widget, int width, int height, int) {
  VeltraneClipFrame* self = VELTRANE_CLIP_FRAME(widget);
  if (self->cover != nullptr) Allocate(self->cover, 0, 0, width, height);
  if (self->child == nullptr) return;
  if (self->child_fills) {
    Allocate(self->child, 0, 0, width, height);
  } else {
    const GtkAllocation& box = self->child_box;
    Allocate(self->child, box.x, box.y, box.width, box.height);
  }
}

void Snapshot(GtkWidget* widget, GtkSnapshot* snapshot) {
  VeltraneClipFrame* self = VELTRANE_CLIP_FRAME(widget);
  bool new_picture = false;
  if (self->child != nullptr) {
    GtkSnapshot* child_snapshot = gtk_snapshot_new();
    gtk_widget_snapshot_child(widget, self->child, child_snapshot);
    GskRenderNode* drawn = gtk_snapshot_free_to_node(child_snapshot);
    GskRenderNode* picture = PictureOf(drawn);
    new_picture = picture != nullptr && picture != self->child_picture;
    if (new_picture) {
      g_clear_pointer(&self->child_picture, gsk_render_node_unref);
      self->child_picture = gsk_render_node_ref(picture);
    }
    if (drawn != nullptr) {
      gtk_snapshot_append_node(snapshot, drawn);
      gsk_render_node_unref(drawn);
    }
  }
  if (new_picture) g_signal_emit(self, signals[kChildDrawn], 0);
  if (self->cover != nullptr && self->cover_drawn && gtk_widget_get_visible(self->cover)) {
    gtk_widget_snapshot_child(widget, self->cover, snapshot);
  }
}

}  // namespace

static void veltrane_clip_frame_class_init(VeltraneClipFrameClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = Dispose;
  GtkWidgetClass* widget = GTK_WIDGET_CLASS(klass);
  widget->get_request_mode = RequestMode;
  widget->measure = Measure;
  widget->size_allocate = SizeAllocate;
  widget->snapshot = Snapshot;
  signals[kChildDrawn] = g_signal_new("child-drawn", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0,
                                      nullptr, nullptr, nullptr, G_TYPE_NONE, 0);
}

static void veltrane_clip_frame_init(VeltraneClipFrame* self) {
  self->child_fills = TRUE;
  gtk_widget_set_overflow(GTK_WIDGET(self), GTK_OVERFLOW_HIDDEN);
}

GtkWidget* veltrane_clip_frame_new(void) {
  return GTK_WIDGET(g_object_new(VELTRANE_TYPE_CLIP_FRAME, nullptr));
}

void veltrane_clip_frame_set_child(VeltraneClipFrame* self, GtkWidget* child) {
  g_return_if_fail(VELTRANE_IS_CLIP_FRAME(self));
  g_clear_pointer(&self->child, gtk_widget_unparent);
  g_clear_pointer(&self->child_picture, gsk_render_node_unref);
  self->child = child;
  self->child_fills = TRUE;
  if (child != nullptr) gtk_widget_set_parent(child, GTK_WIDGET(self));
  gtk_widget_queue_resize(GTK_WIDGET(self));
}

void veltrane_clip_frame_move_child(VeltraneClipFrame* self, int x, int y, int width, int height) {
  g_return_if_fail(VELTRANE_IS_CLIP_FRAME(self));
  self->child_fills = FALSE;
  self->child_box = {x, y, width, height};
  gtk_widget_queue_resize(GTK_WIDGET(self));
}

void veltrane_clip_frame_set_cover(VeltraneClipFrame* self, GtkWidget* cover) {
  g_return_if_fail(VELTRANE_IS_CLIP_FRAME(self));
  g_clear_pointer(&self->cover, gtk_widget_unparent);
  self->cover = cover;
  // Over the child: the last child is drawn last, and picked first.
  if (cover != nullptr) gtk_widget_set_parent(cover, GTK_WIDGET(self));
  gtk_widget_queue_resize(GTK_WIDGET(self));
}

void veltrane_clip_frame_set_cover_drawn(VeltraneClipFrame* self, gboolean drawn) {
  g_return_if_fail(VELTRANE_IS_CLIP_FRAME(self));
  self->cover_drawn = drawn;
}
