#pragma once

#include <glib.h>

#include <chrono>
#include <string>

#include "glib/glib_source.hpp"

// Only named here, so that the tests may read the limit without WebKit's headers.
typedef struct _WebKitWebView WebKitWebView;

namespace veltrane {

class StripNotices;

// How long a load may go without its page before the strip stops waiting. The service's reply is
// one line, which comes in well under a second; WebKit itself would wait for ever on a server that
// takes the request and never answers, and the user with it, with nothing to tell them why.
inline constexpr auto kNoAnswerAfter = std::chrono::seconds(30);

class NoAnswerLimit {
 public:
  NoAnswerLimit(WebKitWebView* view, StripNotices& notices,
                std::chrono::milliseconds after = kNoAnswerAfter)
      : m_view(view), m_notices(notices), m_after(after) {}
  NoAnswerLimit(const NoAnswerLimit&) = delete;
  NoAnswerLimit& operator=(const NoAnswerLimit&) = delete;

  // A load of the address is asked for: the time starts anew.
  void Start(const std::string& address);
  // Its answer has come.
  void Stop();
  // Whether the load whose cancellation is being reported was stopped here; asked once.
  bool TakeStoppedLoad();

 private:
  static void End(gpointer self);

  WebKitWebView* m_view;
  StripNotices& m_notices;
  std::chrono::milliseconds m_after;
  // Only the server of the load asked for: its address may carry the password.
  std::string m_server;
  MainLoopSource m_source;
  bool m_stopped_load = false;
};

}  // namespace veltrane
