#pragma once

#include <webkit/webkit.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "status/strip_notice.hpp"

namespace veltrane {

// What a page in the strip may do: load http and https pages in the strip itself, and nothing
// else. No other scheme, no new window, no download (the program writes nothing), no page
// larger than a reply can sensibly be, no dialog that blocks the page, and no permission
// (location, camera, microphone, notifications). Whatever is refused in place of a page, and a
// load that fails or goes unanswered, gives way to a notice of ours in Chinese, so that the
// reply to an earlier press never stands as the answer and no English message of the engine's
// reaches the strip.
class StripPolicy {
 public:
  StripPolicy(WebKitWebView* view, WebKitNetworkSession* session);
  ~StripPolicy();
  StripPolicy(const StripPolicy&) = delete;
  StripPolicy& operator=(const StripPolicy&) = delete;

  // A new load of the address is being asked for: a notice still waiting to be shown would
  // cover it. Until the load starts, a web process that crashes may have taken it with it.
  void LoadAsked(const std::string& address);

  // Told true when a load is asked for, and false once the strip shows its answer: the page, or
  // the notice that takes its place.
  void SetAwaitingListener(std::function<void(bool)> listener);

 private:
  static gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self);
  static void OnDownloadStarted(WebKitNetworkSession* session, WebKitDownload* download,
                                gpointer self);
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean OnLoadFailed(WebKitWebView* view, WebKitLoadEvent event, gchar* address,
                               GError* error, gpointer self);
  static void OnLoadingChanged(WebKitWebView* view, GParamSpec* property, gpointer self);
  static void OnResponsivenessChanged(WebKitWebView* view, GParamSpec* property, gpointer self);
  static void OnWebProcessTerminated(WebKitWebView* view,
                                     WebKitWebProcessTerminationReason reason, gpointer self);
  static gboolean CheckUnansweredLoad(gpointer self);
  static gboolean ShowPendingNotice(gpointer self);
  static gboolean RepeatLostLoad(gpointer self);
  static gboolean EndUnansweredLoad(gpointer self);
  // Shown once the signal that refused has returned: WebKit does not take a new load from
  // inside its own policy decision.
  void ShowNoticeSoon(Refusal refusal);
  void ShowNoticeSoon(const std::string& line);
  void Answered();
  // The load asked for and not started yet, if any, is asked for again from the main loop, in
  // the web process that replaces the one going.
  void RepeatLoadNotStartedSoon();

  WebKitWebView* m_view;
  WebKitNetworkSession* m_session;
  std::optional<std::string> m_pending_notice;  // its line
  // Asked for and not started yet; the address of a call carries the password, so it is kept
  // no longer than that.
  std::optional<std::string> m_load_not_started;
  // Gone down with a web process before it started; asked for again from the main loop.
  std::optional<std::string> m_lost_load;
  guint m_repeat_source = 0;
  guint m_notice_source = 0;
  // A load has started and neither a finished page, a failure nor a notice has answered it yet.
  bool m_load_unanswered = false;
  guint m_unanswered_check = 0;
  // The strip owes the answer to the last load asked for; it is ended after a time.
  bool m_awaiting = false;
  std::function<void(bool)> m_awaiting_listener;
  guint m_no_answer_source = 0;
  bool m_ended_for_no_answer = false;
  // WebKit reports the end of every load that failed, which is no answer: the notice is.
  bool m_failure_ends_next = false;
  std::vector<gulong> m_view_handlers;
  gulong m_download_id = 0;
};

}  // namespace veltrane
