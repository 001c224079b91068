// GLib checks no handler's signature: a handler whose parameters differ from its signal's
// compiles, and is called with what the signal has. So each signal that the program connects to
// is held here against the handler connected to it: the parameters that g_signal_query gives,
// their number and types, and the return type, against those of the handler's own type. A row
// names the handler itself where the test can reach it; a handler of one file's own, or of the
// guard module, is named by its type as that file declares it. It leaves out what GLib checks at
// run time already (that the signal exists is also asserted).
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <string>
#include <vector>

#include "app/contrast_watch.hpp"
#include "app/focus_chain.hpp"
#include "app/form1.hpp"
#include "app/limited_entry.hpp"
#include "app/password_entry.hpp"
#include "app/start_up.hpp"
#include "app/text_size_watch.hpp"
#include "layout/clip_frame.hpp"
#include "status/answer/lost_load_repeat.hpp"
#include "status/answer/press_answer.hpp"
#include "status/assistive/polite_announcer.hpp"
#include "status/guard/page_rules.hpp"
#include "status/guard/strip_guard.hpp"
#include "status/strip/status_viewport.hpp"

// The guard module's types, which the window's headers do not declare.
extern "C" GType webkit_web_page_get_type();
extern "C" GType webkit_web_process_extension_get_type();
typedef struct _WebKitWebPage WebKitWebPage;
typedef struct _WebKitWebProcessExtension WebKitWebProcessExtension;
typedef struct _WebKitUserMessage WebKitUserMessage;

namespace veltrane {

namespace {

// The GType that a C type stands for in a signal's parameters.
template <typename T>
GType TypeOf();
#define VELTRANE_TYPE_OF(cxx, gtype) \
  template <>                        \
  GType TypeOf<cxx>() {              \
    return gtype;                    \
  }
VELTRANE_TYPE_OF(void, G_TYPE_NONE)
VELTRANE_TYPE_OF(int, G_TYPE_INT)  // and gboolean, the same type in C
VELTRANE_TYPE_OF(guint, G_TYPE_UINT)
VELTRANE_TYPE_OF(double, G_TYPE_DOUBLE)
VELTRANE_TYPE_OF(const char*, G_TYPE_STRING)
VELTRANE_TYPE_OF(char*, G_TYPE_STRING)
VELTRANE_TYPE_OF(void*, G_TYPE_POINTER)
VELTRANE_TYPE_OF(int*, G_TYPE_POINTER)
VELTRANE_TYPE_OF(GParamSpec*, G_TYPE_PARAM)
VELTRANE_TYPE_OF(GError*, G_TYPE_ERROR)
VELTRANE_TYPE_OF(GApplication*, G_TYPE_APPLICATION)
VELTRANE_TYPE_OF(GdkDisplay*, GDK_TYPE_DISPLAY)
VELTRANE_TYPE_OF(GdkSeat*, GDK_TYPE_SEAT)
VELTRANE_TYPE_OF(GdkFrameClock*, GDK_TYPE_FRAME_CLOCK)
VELTRANE_TYPE_OF(GdkModifierType, GDK_TYPE_MODIFIER_TYPE)
VELTRANE_TYPE_OF(GtkButton*, GTK_TYPE_BUTTON)
VELTRANE_TYPE_OF(GtkDialog*, GTK_TYPE_DIALOG)
VELTRANE_TYPE_OF(GtkEditable*, GTK_TYPE_EDITABLE)
VELTRANE_TYPE_OF(GtkEntryBuffer*, GTK_TYPE_ENTRY_BUFFER)
VELTRANE_TYPE_OF(GtkEventControllerKey*, GTK_TYPE_EVENT_CONTROLLER_KEY)
VELTRANE_TYPE_OF(GtkGestureClick*, GTK_TYPE_GESTURE_CLICK)
VELTRANE_TYPE_OF(GtkSettings*, GTK_TYPE_SETTINGS)
VELTRANE_TYPE_OF(GtkWidget*, GTK_TYPE_WIDGET)
VELTRANE_TYPE_OF(GtkWindow*, GTK_TYPE_WINDOW)
VELTRANE_TYPE_OF(VeltraneClipFrame*, VELTRANE_TYPE_CLIP_FRAME)
VELTRANE_TYPE_OF(WebKitDownload*, WEBKIT_TYPE_DOWNLOAD)
VELTRANE_TYPE_OF(WebKitLoadEvent, WEBKIT_TYPE_LOAD_EVENT)
VELTRANE_TYPE_OF(WebKitNetworkSession*, WEBKIT_TYPE_NETWORK_SESSION)
VELTRANE_TYPE_OF(WebKitPermissionRequest*, WEBKIT_TYPE_PERMISSION_REQUEST)
VELTRANE_TYPE_OF(WebKitPolicyDecision*, WEBKIT_TYPE_POLICY_DECISION)
VELTRANE_TYPE_OF(WebKitPolicyDecisionType, WEBKIT_TYPE_POLICY_DECISION_TYPE)
VELTRANE_TYPE_OF(WebKitScriptDialog*, WEBKIT_TYPE_SCRIPT_DIALOG)
VELTRANE_TYPE_OF(WebKitURIRequest*, WEBKIT_TYPE_URI_REQUEST)
VELTRANE_TYPE_OF(WebKitURIResponse*, WEBKIT_TYPE_URI_RESPONSE)
VELTRANE_TYPE_OF(WebKitUserMessage*, webkit_user_message_get_type())
VELTRANE_TYPE_OF(WebKitWebContext*, WEBKIT_TYPE_WEB_CONTEXT)
VELTRANE_TYPE_OF(WebKitWebPage*, webkit_web_page_get_type())
VELTRANE_TYPE_OF(WebKitWebProcessExtension*, webkit_web_process_extension_get_type())
VELTRANE_TYPE_OF(WebKitWebProcessTerminationReason, WEBKIT_TYPE_WEB_PROCESS_TERMINATION_REASON)
VELTRANE_TYPE_OF(WebKitWebView*, WEBKIT_TYPE_WEB_VIEW)
#undef VELTRANE_TYPE_OF

// A handler's type, as GTypes: the instance first and the user data last, as GLib calls it.
struct HandlerType {
  GType result;
  GType instance;
  std::vector<GType> parameters;  // between the two
  GType user_data;
};

template <typename Function>
struct Describe;

template <typename R, typename Instance, typename... Rest>
struct Describe<R(Instance, Rest...)> {
  static HandlerType Type() {
    std::vector<GType> rest{TypeOf<Rest>()...};
    const GType user_data = rest.empty() ? G_TYPE_INVALID : rest.back();
    if (!rest.empty()) rest.pop_back();
    return {TypeOf<R>(), TypeOf<Instance>(), rest, user_data};
  }
};

}  // namespace

struct SignalRow {
  std::string name;
  GType (*instance)();
  const char* signal;
  HandlerType (*handler)();
};

#define VELTRANE_ROW(type, signal, handler)                                      \
  SignalRow {                                                                    \
#handler, [] { return type; }, signal, &Describe < decltype(handler)> ::Type \
  }
// A handler that the test cannot name, by its type.
#define VELTRANE_TYPE_ROW(type, signal, handler_type)                            \
  SignalRow {                                                                    \
#handler_type, [] { return type; }, signal, &Describe < handler_type> ::Type \
  }

// Every handler that the program connects, with the type of the instance it is connected to.
struct SignalTable {
  static std::vector<SignalRow> Rows() {
    // GtkMessageDialog, which the failure report shows, is deprecated on GTK 4.10.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    return {
        VELTRANE_ROW(GTK_TYPE_BUTTON, "clicked", Form1::OnCommand1Clicked),
        VELTRANE_ROW(GTK_TYPE_BUTTON, "clicked", Form1::OnCommand2Clicked),
        VELTRANE_ROW(GTK_TYPE_BUTTON, "clicked", Form1::OnCommand3Clicked),
        VELTRANE_ROW(GTK_TYPE_GESTURE_CLICK, "released", Form1::OnLabel6Released),
        VELTRANE_ROW(GTK_TYPE_EVENT_CONTROLLER_KEY, "key-pressed", FocusChain::OnKeyPressed),
        VELTRANE_ROW(GTK_TYPE_TEXT, "insert-text", TypingLimit::OnDelegateInsertText),
        VELTRANE_ROW(GTK_TYPE_TEXT, "insert-text", MaskedText::OnDelegateInsertText),
        VELTRANE_ROW(GTK_TYPE_ENTRY_BUFFER, "deleted-text", MaskedText::OnBufferDeletedText),
        VELTRANE_ROW(GTK_TYPE_APPLICATION, "activate", StartUp::OnActivate),
        VELTRANE_ROW(GTK_TYPE_SETTINGS, "notify::gtk-theme-name", ContrastWatch::OnSettingChanged),
        VELTRANE_ROW(GTK_TYPE_SETTINGS, "notify::gtk-xft-dpi", TextSizeWatch::OnSettingChanged),
        VELTRANE_ROW(GDK_TYPE_FRAME_CLOCK, "paint", TextSizeWatch::OnPaint),
        VELTRANE_ROW(GTK_TYPE_WIDGET, "map", PoliteAnnouncer::OnMapped),
        VELTRANE_ROW(GTK_TYPE_WINDOW, "notify::focus-widget", PoliteAnnouncer::OnFocusChanged),
        VELTRANE_ROW(WEBKIT_TYPE_WEB_VIEW, "load-changed", StatusViewport::OnLoadChanged),
        VELTRANE_ROW(WEBKIT_TYPE_WEB_VIEW, "load-failed", PressAnswer::OnLoadFailed),
        VELTRANE_ROW(WEBKIT_TYPE_WEB_VIEW, "notify::is-loading", PressAnswer::OnLoadingChanged),
        VELTRANE_ROW(WEBKIT_TYPE_WEB_VIEW, "notify::is-web-process-responsive",
                     LostLoadRepeat::OnResponsivenessChanged),
        VELTRANE_ROW(WEBKIT_TYPE_WEB_VIEW, "web-process-terminated",
                     LostLoadRepeat::OnWebProcessTerminated),
        VELTRANE_ROW(WEBKIT_TYPE_WEB_VIEW, "decide-policy", PageRules::OnDecidePolicy),
        VELTRANE_ROW(WEBKIT_TYPE_WEB_VIEW, "script-dialog", PageRules::OnScriptDialog),
        VELTRANE_ROW(WEBKIT_TYPE_WEB_VIEW, "permission-request", PageRules::OnPermissionRequest),
        VELTRANE_ROW(WEBKIT_TYPE_NETWORK_SESSION, "download-started", PageRules::OnDownloadStarted),
        VELTRANE_ROW(WEBKIT_TYPE_WEB_CONTEXT, "initialize-web-process-extensions",
                     StripGuard::OnInitializeWebProcessExtensions),
        // failure_report.cpp's own.
        VELTRANE_TYPE_ROW(GTK_TYPE_MESSAGE_DIALOG, "response", void(GtkDialog*, int, gpointer)),
        VELTRANE_TYPE_ROW(GTK_TYPE_MESSAGE_DIALOG, "close-request", gboolean(GtkWindow*, gpointer)),
        // fitting_title.cpp's own.
        VELTRANE_TYPE_ROW(GTK_TYPE_WINDOW, "notify::title",
                          void(GtkWindow*, GParamSpec*, gpointer)),
        // waiting_cover.cpp's own.
        VELTRANE_TYPE_ROW(VELTRANE_TYPE_CLIP_FRAME, "child-drawn",
                          void(VeltraneClipFrame*, gpointer)),
        // field_content.cpp's own.
        VELTRANE_TYPE_ROW(GDK_TYPE_DISPLAY, "seat-added", void(GdkDisplay*, GdkSeat*, gpointer)),
        // The guard module's, in the web process.
        VELTRANE_TYPE_ROW(
            webkit_web_page_get_type(), "send-request",
            gboolean(WebKitWebPage*, WebKitURIRequest*, WebKitURIResponse*, gpointer)),
        VELTRANE_TYPE_ROW(webkit_web_page_get_type(), "user-message-received",
                          gboolean(WebKitWebPage*, WebKitUserMessage*, gpointer)),
        VELTRANE_TYPE_ROW(webkit_web_process_extension_get_type(), "page-created",
                          void(WebKitWebProcessExtension*, WebKitWebPage*, gpointer)),
    };
    G_GNUC_END_IGNORE_DEPRECATIONS
  }
};

#undef VELTRANE_ROW
#undef VELTRANE_TYPE_ROW

namespace {

// Whether a value of the signal's type `given` may be taken as the handler's `taken`.
bool Takes(GType taken, GType given) {
  given &= ~G_SIGNAL_TYPE_STATIC_SCOPE;
  // gboolean is int in C.
  if (taken == G_TYPE_INT) return given == G_TYPE_INT || given == G_TYPE_BOOLEAN;
  return g_type_is_a(given, taken);
}

std::string Name(GType type) { return type == G_TYPE_INVALID ? "(none)" : g_type_name(type); }

}  // namespace

void PrintTo(const SignalRow& row, std::ostream* out) { *out << row.name << " on " << row.signal; }

namespace {

class SignalTableTest : public ::testing::TestWithParam<SignalRow> {};

TEST_P(SignalTableTest, TheHandlerTakesWhatTheSignalGivesAndAnswersWhatItAsks) {
  const SignalRow& row = GetParam();
  const GType instance = row.instance();
  gpointer klass = g_type_class_ref(instance);  // its signals are made with its class
  guint id = 0;
  GQuark detail = 0;
  ASSERT_TRUE(g_signal_parse_name(row.signal, instance, &id, &detail, FALSE))
      << Name(instance) << " has no signal " << row.signal;
  GSignalQuery query;
  g_signal_query(id, &query);
  const HandlerType handler = row.handler();

  EXPECT_TRUE(g_type_is_a(instance, handler.instance))
      << "the handler takes its instance as " << Name(handler.instance);
  EXPECT_EQ(handler.user_data, G_TYPE_POINTER) << "the handler takes no user data last";
  ASSERT_EQ(handler.parameters.size(), query.n_params)
      << "the signal gives " << query.n_params << " parameters";
  for (guint i = 0; i < query.n_params; ++i) {
    EXPECT_TRUE(Takes(handler.parameters[i], query.param_types[i]))
        << "parameter " << i + 1 << ": the signal gives " << Name(query.param_types[i])
        << ", the handler takes " << Name(handler.parameters[i]);
  }
  const GType asked = query.return_type & ~G_SIGNAL_TYPE_STATIC_SCOPE;
  if (asked == G_TYPE_NONE) {
    EXPECT_EQ(handler.result, G_TYPE_NONE) << "the signal asks for no answer";
  } else {
    EXPECT_TRUE(Takes(asked, handler.result) || Takes(handler.result, asked))
        << "the signal asks for " << Name(asked) << ", the handler answers "
        << Name(handler.result);
  }
  g_type_class_unref(klass);
}

std::string RowName(const ::testing::TestParamInfo<SignalRow>& info) {
  std::string name = info.param.name + "_" + info.param.signal;
  for (char& c : name) {
    if (!g_ascii_isalnum(c)) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Program, SignalTableTest, ::testing::ValuesIn(SignalTable::Rows()),
                         RowName);

}  // namespace
}  // namespace veltrane
