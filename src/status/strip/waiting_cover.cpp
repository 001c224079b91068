#include "status/strip/waiting_cover.hpp"

#include <string>

#include "status/answer/strip_notice.hpp"
#include "status/assistive/accessible.hpp"
#include "status/glib_source.hpp"
#include "status/strip/display_style.hpp"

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

WaitingCover::WaitingCover(WebKitWebView* view, ClipFrame& strip) : m_view(view), m_strip(strip) {
  set_name("WaitingCover");
  add_css_class("waiting-cover");
  set_xalign(0);
  set_ellipsize(Pango::EllipsizeMode::END);
  set_single_line_mode(true);
  // Drawn only: a screen reader hears what the strip shows once it shows it, and the strip's
  // description is emptied as its next load starts.
  accessible::Hide(*this);
  set_visible(false);
  m_load_changed_id = g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), this);
  strip.OnDrawn([this] { StripDrawn(); });
  // Not over the answer once it has been drawn beneath: that picture is the first without it.
  strip.SetCover(*this, [this] { return !(m_answered && m_drawn_since_commit); });
}

WaitingCover::~WaitingCover() {
  m_strip.RemoveCover();
  StopSource(m_grace_source);
  StopSource(m_uncover_source);
  g_signal_handler_disconnect(m_view, m_load_changed_id);
}

void WaitingCover::ScaleTo(int xft_dpi) { m_style.Load(CoverCss(xft_dpi)); }

void WaitingCover::SetAwaiting(bool awaiting) {
  StopSource(m_grace_source);
  m_answered = !awaiting;
  if (awaiting) {
    StopSource(m_uncover_source);
    set_text("");
    remove_css_class("waiting");
    set_visible(true);
    m_grace_source = g_timeout_add(kWaitingGraceMilliseconds, &ShowWaitingLine, this);
  } else {
    UncoverSoon(m_drawn_since_commit ? 0 : kLongestWaitForPicture);
  }
}

void WaitingCover::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  if (event == WEBKIT_LOAD_COMMITTED)
    static_cast<WaitingCover*>(self)->m_drawn_since_commit = false;
}

void WaitingCover::StripDrawn() {
  m_drawn_since_commit = true;
  // This picture shows the answer without the cover already.
  if (m_answered && get_visible()) UncoverSoon(0);
}

void WaitingCover::UncoverSoon(guint delay_milliseconds) {
  StopSource(m_uncover_source);
  m_uncover_source = g_timeout_add(delay_milliseconds, &Uncover, this);
}

gboolean WaitingCover::ShowWaitingLine(gpointer self) {
  auto* cover = static_cast<WaitingCover*>(self);
  cover->m_grace_source = 0;
  cover->add_css_class("waiting");
  cover->set_text(kWaitingLine);
  return G_SOURCE_REMOVE;
}

gboolean WaitingCover::Uncover(gpointer self) {
  auto* cover = static_cast<WaitingCover*>(self);
  cover->m_uncover_source = 0;
  cover->set_visible(false);
  return G_SOURCE_REMOVE;
}

}  // namespace veltrane
