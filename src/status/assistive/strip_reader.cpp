#include "status/assistive/strip_reader.hpp"

#include <glibmm/ustring.h>
#include <jsc/jsc.h>

#include <memory>

#include "status/glib_source.hpp"

namespace veltrane {

namespace {

// The page's text as it reads on screen, with what its frames show (a frameset's page has no
// text of its own), its white space folded. A frame of another site cannot be read.
constexpr const char* kReadText =
    "(function read(frame) {"
    "  var text = '';"
    "  try {"
    "    text = frame.document.body ? frame.document.body.innerText : '';"
    "    for (var i = 0; i < frame.frames.length; ++i) text += ' ' + read(frame.frames[i]);"
    "  } catch (e) {}"
    "  return text;"
    "})(window).replace(/\\s+/g, ' ').trim()";
constexpr const char* kReaderWorld = "veltrane-strip-reader";
// A reply is a line or two; a page far longer is cut.
constexpr Glib::ustring::size_type kLongestText = 500;
// A page is read once it has stood this long (ms): WebKit 2.54 keeps memory of every read of a
// page that a newer load then replaces at once, which presses in quick succession do.
constexpr guint kSettle = 150;

// One read on its way: the page it was asked for is told apart by the load's number.
struct PendingRead {
  StripReader* reader;
  unsigned load;
};

}  // namespace

StripReader::StripReader(WebKitWebView* view, std::function<void(const std::string&)> on_text)
    : m_view(view), m_on_text(std::move(on_text)), m_alive(g_cancellable_new()) {
  m_load_changed_id = g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), this);
}

StripReader::~StripReader() {
  StopSource(m_settle_source);
  g_cancellable_cancel(m_alive.get());
  g_signal_handler_disconnect(m_view, m_load_changed_id);
}

void StripReader::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* reader = static_cast<StripReader*>(self);
  if (event == WEBKIT_LOAD_STARTED) {
    ++reader->m_load;
    reader->m_on_text("");
  } else if (event == WEBKIT_LOAD_FINISHED) {
    StopSource(reader->m_settle_source);
    reader->m_settle_source = g_timeout_add(kSettle, &StripReader::ReadSettledPage, reader);
  }
}

gboolean StripReader::ReadSettledPage(gpointer self) {
  auto* reader = static_cast<StripReader*>(self);
  reader->m_settle_source = 0;
  if (webkit_web_view_is_loading(reader->m_view)) return G_SOURCE_REMOVE;
  // A read of an older page is dropped when it arrives.
  webkit_web_view_evaluate_javascript(reader->m_view, kReadText, -1, kReaderWorld, nullptr,
                                      reader->m_alive.get(), &StripReader::OnRead,
                                      new PendingRead{reader, reader->m_load});
  return G_SOURCE_REMOVE;
}

void StripReader::OnRead(GObject* view, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<PendingRead> pending(static_cast<PendingRead*>(data));
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value == nullptr) {
    // The reader is gone, or the page gave no text: nothing to hand on.
    g_error_free(error);
    return;
  }
  const GObjectPtr<JSCValue> owned(value);
  StripReader* reader = pending->reader;
  if (pending->load != reader->m_load || !jsc_value_is_string(value)) return;
  char* text = jsc_value_to_string(value);
  Glib::ustring read(text);
  g_free(text);
  if (read.size() > kLongestText) read = read.substr(0, kLongestText) + "…";
  reader->m_on_text(read);
}

}  // namespace veltrane
