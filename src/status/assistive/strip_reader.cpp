#include "status/assistive/strip_reader.hpp"

#include <memory>

#include "glib/guarded.hpp"
#include "status/guard/guard_module.hpp"

namespace veltrane {

namespace {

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
    : m_view(view), m_on_text(std::move(on_text)), m_alive(g_cancellable_new()) {}

StripReader::~StripReader() { g_cancellable_cancel(m_alive.get()); }

void StripReader::LoadChanged(WebKitLoadEvent event) {
  if (event == WEBKIT_LOAD_STARTED) {
    ++m_load;
    m_on_text("");
  } else if (event == WEBKIT_LOAD_FINISHED) {
    m_settle_source.StartTimeout<&StripReader::ReadSettledPage>(kSettle, this);
  }
}

void StripReader::ReadSettledPage(gpointer self) {
  auto* reader = static_cast<StripReader*>(self);
  if (webkit_web_view_is_loading(reader->m_view)) return;
  // A read of an older page is dropped when it arrives.
  // The guard module in the page's process reads it and replies with the text.
  webkit_web_view_send_message_to_page(
      reader->m_view, webkit_user_message_new(kReadTextMessage, nullptr), reader->m_alive.get(),
      Guarded<&StripReader::OnRead>, new PendingRead{reader, reader->m_load});
}

void StripReader::OnRead(GObject* view, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<PendingRead> pending(static_cast<PendingRead*>(data));
  g_autoptr(GError) error = nullptr;
  const GObjectPtr<WebKitUserMessage> reply(
      webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, &error));
  if (!reply) {
    // The reader is gone, or the page's process is.
    return;
  }
  StripReader* reader = pending->reader;
  GVariant* text = webkit_user_message_get_parameters(reply.get());
  if (pending->load != reader->m_load || text == nullptr ||
      !g_variant_is_of_type(text, G_VARIANT_TYPE_STRING)) {
    return;
  }
  const char* read = g_variant_get_string(text, nullptr);
  if (g_utf8_strlen(read, -1) > static_cast<glong>(kLongestReadText)) {
    const char* cut = g_utf8_offset_to_pointer(read, static_cast<glong>(kLongestReadText));
    reader->m_on_text(std::string(read, cut) + "…");
    return;
  }
  reader->m_on_text(read);
}

}  // namespace veltrane
