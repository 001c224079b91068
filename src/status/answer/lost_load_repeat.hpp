#pragma once

#include <webkit/webkit.h>

#include <functional>
#include <optional>
#include <string>

#include "glib/glib_source.hpp"
#include "glib/signal_connection.hpp"
#include "status/notice/strip_notices.hpp"

namespace veltrane {

// When the web process goes, a load asked for and not started yet went with it without a word:
// it is asked for again in the process that replaces it. It never started, so it sent nothing,
// and asking once more sends it once. A page that keeps the web process from answering is
// ended; one that took the process with it, or took more memory than the strip allows, gives
// way to a notice.
class LostLoadRepeat {
 public:
  // `take_load_under_way` tells whether a load had started and had no answer yet, and forgets
  // it; `load_again` asks for a lost load once more, as the program's own.
  LostLoadRepeat(WebKitWebView* view, StripNotices& notices,
                 std::function<bool()> take_load_under_way,
                 std::function<void(const std::string&)> load_again);
  LostLoadRepeat(const LostLoadRepeat&) = delete;
  LostLoadRepeat& operator=(const LostLoadRepeat&) = delete;
  // Its handlers go first, whatever order the members go in.
  ~LostLoadRepeat();

  // A load of the address is being asked for. The address of a call carries the password, so it
  // is kept no longer than until the load starts.
  void Asked(const std::string& address);
  // Ends the web process, whose memory has grown past the strip's bound, as WebKit would:
  // the strip says the reply was too large.
  void EndTooLarge();
  // The view's load-changed, as the strip's policy hands it on.
  void LoadChanged(WebKitLoadEvent event);

 private:
  friend struct SignalTable;  // holds each handler against its signal
  static void OnResponsivenessChanged(WebKitWebView* view, GParamSpec* property, gpointer self);
  static void OnWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                     gpointer self);
  static void RepeatLostLoad(gpointer self);
  // The load asked for and not started yet, if any, is asked for again from the main loop, in
  // the web process that replaces the one going.
  void RepeatLoadNotStartedSoon();

  WebKitWebView* m_view;
  StripNotices& m_notices;
  std::function<bool()> m_take_load_under_way;
  std::function<void(const std::string&)> m_load_again;
  std::optional<std::string> m_load_not_started;
  std::optional<std::string> m_lost_load;
  MainLoopSource m_repeat_source;
  bool m_ending_too_large = false;
  SignalConnection m_responsiveness_changed;
  SignalConnection m_web_process_terminated;
};

}  // namespace veltrane
