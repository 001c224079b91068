#pragma once

#include <webkit/webkit.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "glib/glib_source.hpp"
#include "glib/signal_connection.hpp"
#include "status/answer/encoding_check.hpp"
#include "status/answer/no_answer_limit.hpp"
#include "status/guard/strip_guard.hpp"
#include "status/notice/strip_notices.hpp"

namespace veltrane {

// Follows each load to the answer that the strip owes the last press: the reply's page, read in
// its own encoding; what its script said in a dialog, in its place; or a notice of ours where a
// load fails, goes unanswered or ends with no page at all. Never the reply to an earlier press,
// and no English message of the engine's.
class PressAnswer {
 public:
  PressAnswer(WebKitWebView* view, StripNotices& notices, NoAnswerLimit& limit, StripGuard& guard);
  PressAnswer(const PressAnswer&) = delete;
  PressAnswer& operator=(const PressAnswer&) = delete;
  // Its handlers go first, whatever order the members go in.
  ~PressAnswer();

  // A new load is being asked for: the strip owes its answer.
  void Asked();
  // A script of the page said this in a dialog.
  void DialogSaid(const std::string& message);
  // Whether a load had started and had no answer yet; forgotten once asked.
  bool TakeLoadUnderWay() { return std::exchange(m_load_unanswered, false); }
  // Told true when a load is asked for, and false once the strip shows its answer.
  void SetAwaitingListener(std::function<void(bool)> listener);
  // The view's load-changed, as the strip's policy hands it on.
  void LoadChanged(WebKitLoadEvent event);

 private:
  friend struct SignalTable;  // holds each handler against its signal
  static gboolean OnLoadFailed(WebKitWebView* view, WebKitLoadEvent event, gchar* address,
                               GError* error, gpointer self);
  static void OnLoadingChanged(WebKitWebView* view, GParamSpec* property, gpointer self);
  static void CheckUnansweredLoad(gpointer self);
  void PageLoaded();
  void PageShown();
  void Answered();

  WebKitWebView* m_view;
  StripNotices& m_notices;
  NoAnswerLimit& m_limit;
  StripGuard& m_guard;
  EncodingCheck m_encoding;
  unsigned m_loads = 0;              // loads started so far
  unsigned m_shown_again_load = 0;   // the load that shows a reply again in its own encoding
  bool m_press_not_started = false;  // a press is asked for and its load has not started
  // A load has started and neither a finished page, a failure nor a notice has answered it yet.
  bool m_load_unanswered = false;
  MainLoopSource m_unanswered_check;
  // How the load that WebKit is about to report the end of failed, if it did. The end of a load
  // that failed is no answer, the notice is; but a page on view whose load was stopped with
  // nothing to say (a step back that was refused stops it) is what the strip shows.
  enum class Failure { kNone, kNoAnswer, kStoppedOnView };
  Failure m_failure = Failure::kNone;
  // What the press's reply last said in a dialog, shown in its place once it has loaded.
  std::optional<std::string> m_dialog_message;
  bool m_awaiting = false;
  std::function<void(bool)> m_awaiting_listener;
  SignalConnection m_load_failed;
  SignalConnection m_loading_changed;
};

}  // namespace veltrane
