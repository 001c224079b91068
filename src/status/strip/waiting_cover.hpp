#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "layout/clip_frame.hpp"

G_BEGIN_DECLS

// Lies over the strip while the strip owes the answer to the last load asked for, so that the
// reply to an earlier press never stands as the answer to this one. Blank at first; a reply that
// comes within the grace shows with nothing before it, and one that takes longer finds a line of
// ours saying that it is awaited. The load goes on beneath: nothing is loaded into the view.
#define VELTRANE_TYPE_WAITING_COVER (veltrane_waiting_cover_get_type())
G_DECLARE_FINAL_TYPE(VeltraneWaitingCover, veltrane_waiting_cover, VELTRANE, WAITING_COVER,
                     GtkWidget)

// Covers `strip`, which shows the view and holds the cover from then on; its owner scales it.
VeltraneWaitingCover* veltrane_waiting_cover_new(VeltraneClipFrame* strip);
// Covers the strip (from the first frame that no longer holds the load back), or uncovers it
// once the answer has been drawn beneath.
void veltrane_waiting_cover_set_awaiting(VeltraneWaitingCover* self, gboolean awaiting);
// The line's margins, for the desktop's text size.
void veltrane_waiting_cover_scale_to(VeltraneWaitingCover* self, int xft_dpi);
// The view's load-changed, as the strip hands it on.
void veltrane_waiting_cover_load_changed(VeltraneWaitingCover* self, WebKitLoadEvent event);

G_END_DECLS
