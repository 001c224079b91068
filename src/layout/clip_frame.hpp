#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

// Holds one child and shows only what of it falls inside the frame. The frame is as large as its
// size request; the child's size never counts.
#define VELTRANE_TYPE_CLIP_FRAME (veltrane_clip_frame_get_type())
G_DECLARE_FINAL_TYPE(VeltraneClipFrame, veltrane_clip_frame, VELTRANE, CLIP_FRAME, GtkWidget)

GtkWidget* veltrane_clip_frame_new(void);
// The child filling the frame, in place of the one before.
void veltrane_clip_frame_set_child(VeltraneClipFrame* self, GtkWidget* child);
// The child at an offset and size of its own, which may exceed the frame, from now on.
void veltrane_clip_frame_move_child(VeltraneClipFrame* self, int x, int y, int width, int height);
// A widget over the child, filling the frame, in place of the one before; drawn while it is
// shown and the frame's cover is drawn.
void veltrane_clip_frame_set_cover(VeltraneClipFrame* self, GtkWidget* cover);
// Whether the cover is drawn in the frame's pictures from the next one taken on, or from the
// one being taken when told from "child-drawn". Queues no drawing: the caller says when the
// frame is drawn again, so that a change need cost no more than the frame's next picture.
void veltrane_clip_frame_set_cover_drawn(VeltraneClipFrame* self, gboolean drawn);

// "child-drawn": each time the child has a new picture to show, as the frame is drawn with it;
// not when the frame is drawn again for its cover alone, whose child's picture is then the one
// before. Emitted while GTK draws, before the frame asks whether its cover is drawn: what a
// handler changes otherwise waits for the main loop.

G_END_DECLS
