#pragma once

#include <webkit/webkit.h>

#include <string>
#include <utility>

#include "glib/gobject_ptr.hpp"
#include "glib/signal_connection.hpp"
#include "status/guard/sending_rule.hpp"

namespace veltrane {

// The window's side of what may be sent from the strip (see sending_rule.hpp). It gives every
// web process the guard module of our own, which refuses each request that the rule refuses
// before it leaves, and it refuses the navigations that the rule refuses before they are
// started, so that the reply on view stays where a refused request would have blanked it.
class StripGuard {
 public:
  // Fails, as the program does, where the guard module is not installed beside the program:
  // without it every request of a page would go out unchecked.
  StripGuard(WebKitWebContext* context, std::string service_base_address);
  StripGuard(const StripGuard&) = delete;
  StripGuard& operator=(const StripGuard&) = delete;
  // Its handlers go first, whatever order the members go in.
  ~StripGuard();

  // Asks the view to load the address as the program's own load.
  void Load(WebKitWebView* view, const std::string& address);
  // The view's next load shows its reply again from the bytes that came; that page is quiet.
  void ShowingAgainComing(WebKitWebView* view);
  // Follows the view's main frame, whose press's load the service may redirect.
  void LoadChanged(WebKitWebView* view, WebKitLoadEvent event);
  // Whether a navigation that the view has been asked for may go on.
  bool MayNavigate(WebKitWebView* view, WebKitNavigationAction* action);
  // Whether a redirect has been refused since this was last asked.
  bool TakeRefusedRedirect() { return std::exchange(m_refused_redirect, false); }

 private:
  friend struct SignalTable;  // holds each handler against its signal
  static void OnInitializeWebProcessExtensions(WebKitWebContext* context, gpointer self);
  bool IsOwnLoad(WebKitURIRequest* request) const;

  std::string m_service_base_address;
  SendingRule m_rule;
  // Known to this process and the web processes only, never sent to a server, never written.
  std::string m_mark;
  std::string m_extensions_directory;
  // The address that the showing again is asked for, until its navigation comes.
  std::string m_showing_again;
  bool m_refused_redirect = false;
  // The press's load has been asked for and its page has not come in yet.
  bool m_press_load_provisional = false;
  SignalConnection m_initialize;
};

}  // namespace veltrane
