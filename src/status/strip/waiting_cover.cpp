#include "status/strip/waiting_cover.hpp"

#include <string>

#include "layout/display_style.hpp"
#include "status/assistive/accessible.hpp"
#include "status/notice/notice_pages.hpp"

namespace veltrane {

namespace {

// WebKit draws a new page beneath soon after its load ends. Should no picture come (a page the
// same as the one before), the cover goes all the same.
constexpr guint kLongestWaitForPicture = 1000;

std::string CoverCss(int xft_dpi) {
  return ".waiting-cover{padding:0 " + ScaledPx(4, xft_dpi) +
         ";font-size:9.75pt;color:#4a4a4a;background-color:" + kBlankCoverBackground +
         ";}.waiting-cover.waiting{background-color:" + kWaitingBackground + ";}";
}

}  // namespace

WaitingCover::WaitingCover(ClipFrame& strip)
    : m_label(AdoptNew(gtk_label_new(nullptr))), m_strip(strip) {
  GtkLabel* label = GTK_LABEL(m_label.get());
  gtk_widget_set_name(m_label.get(), "WaitingCover");
  gtk_widget_add_css_class(m_label.get(), "waiting-cover");
  gtk_label_set_xalign(label, 0);
  gtk_label_set_ellipsize(label, PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(label, TRUE);
  // Drawn only: a screen reader hears what the strip shows once it shows it, and the strip's
  // description is emptied as its next load starts.
  accessible::Hide(m_label.get());
  strip.OnDrawn([this] { StripDrawn(); });
  // Laid out always and drawn only while it covers, so that a press changes nothing but the
  // frame's next picture. Not over the answer once it has been drawn beneath: that picture is
  // the first without it.
  strip.SetCover(m_label.get(), [this] { return m_shown && !(m_answered && m_drawn_since_commit); });
}

WaitingCover::~WaitingCover() {
  m_strip.RemoveCover();
  StopDrawTick();
}

void WaitingCover::ScaleTo(int xft_dpi) { m_style.Load(CoverCss(xft_dpi)); }

void WaitingCover::SetAwaiting(bool awaiting) {
  m_grace_source.Stop();
  m_answered = !awaiting;
  if (awaiting) {
    m_uncover_source.Stop();
    ShowBlank();
    m_shown = true;
    CoverOnSecondFrame();
    m_grace_source.StartTimeout<&WaitingCover::ShowWaitingLine>(kWaitingGraceMilliseconds, this);
  } else {
    UncoverSoon(m_drawn_since_commit ? 0 : kLongestWaitForPicture);
  }
}

void WaitingCover::LoadChanged(WebKitLoadEvent event) {
  if (event == WEBKIT_LOAD_STARTED && m_draw_tick != 0) DrawCover();
  if (event == WEBKIT_LOAD_COMMITTED) m_drawn_since_commit = false;
}

// GTK paints a frame straight after a press. A cover drawn on it would hold WebKit's question
// about the press's load, and so the request, for as long as the paint takes; so the cover waits
// until WebKit has been let to start the load, or for the frame after, whichever comes first.
void WaitingCover::CoverOnSecondFrame() {
  StopDrawTick();
  m_frames_before_cover = 2;
  m_draw_tick = gtk_widget_add_tick_callback(m_strip.widget(), Guarded<&CountFrame>, this, nullptr);
}

gboolean WaitingCover::CountFrame(GtkWidget*, GdkFrameClock*, gpointer self) {
  auto* cover = static_cast<WaitingCover*>(self);
  if (--cover->m_frames_before_cover > 0) return G_SOURCE_CONTINUE;
  cover->m_draw_tick = 0;
  gtk_widget_queue_draw(cover->m_strip.widget());
  return G_SOURCE_REMOVE;
}

void WaitingCover::DrawCover() {
  StopDrawTick();
  gtk_widget_queue_draw(m_strip.widget());
}

void WaitingCover::StopDrawTick() {
  if (m_draw_tick != 0) gtk_widget_remove_tick_callback(m_strip.widget(), m_draw_tick);
  m_draw_tick = 0;
}

void WaitingCover::StripDrawn() {
  m_drawn_since_commit = true;
  // This picture shows the answer without the cover already.
  if (m_answered && m_shown) UncoverSoon(0);
}

void WaitingCover::UncoverSoon(guint delay_milliseconds) {
  m_uncover_source.StartTimeout<&WaitingCover::Uncover>(delay_milliseconds, this);
}

void WaitingCover::ShowWaitingLine(gpointer self) {
  auto* cover = static_cast<WaitingCover*>(self);
  gtk_widget_add_css_class(cover->m_label.get(), "waiting");
  gtk_label_set_text(GTK_LABEL(cover->m_label.get()), kWaitingLine);
}

void WaitingCover::Uncover(gpointer self) {
  auto* cover = static_cast<WaitingCover*>(self);
  cover->StopDrawTick();
  cover->m_shown = false;
  gtk_widget_queue_draw(cover->m_strip.widget());
  // Blank again while nobody sees it, ready for the next press.
  cover->ShowBlank();
}

void WaitingCover::ShowBlank() {
  if (*gtk_label_get_text(GTK_LABEL(m_label.get())) != '\0') {
    gtk_label_set_text(GTK_LABEL(m_label.get()), "");
  }
  if (gtk_widget_has_css_class(m_label.get(), "waiting")) {
    gtk_widget_remove_css_class(m_label.get(), "waiting");
  }
}

}  // namespace veltrane
