/*
 * Builds replies in the encodings and with the scripts that the two tables list, and finds one by
 * its row name. The texts are written in UTF-8, set into a page by Page and turned into the bytes
 * to send by Encode, so a row's expected text and its bytes come from the same source. An encoding
 * row chooses its own label and bytes, while a script row is sent as GB2312 or becomes a redirect
 * to the landing page.
 */
#include "styled_replies.hpp"

#include <iconv.h>

#include <memory>
#include <stdexcept>

#include "standin_pages.hpp"

namespace veltrane::standin {

namespace {

// Also used by the rows sent as GB2312, a smaller set than GBK, so each character here must exist
// in both or Encode throws.
constexpr const char* kGbkLine = "注册成功，您的密码是 123456。正在回拨，请稍候。";
// 𠮷 is four bytes in GB18030 and not in GBK at all.
constexpr const char* kGb18030Line = "𠮷野家订餐热线：呼叫成功。";
constexpr const char* kBig5Line = "註冊成功，您的密碼是 123456。";
constexpr const char* kUtf8Line = "呼叫成功，正在回拨 13800138000。";
constexpr const char* kAsciiLine = "Registered. Password: 123456.";

}  // namespace

// Throws if iconv does not know the encoding or if a character has no place in it, so a bad table
// row fails loudly instead of sending a damaged page.
std::string Encode(const std::string& text, const char* encoding) {
  const std::unique_ptr<void, int (*)(iconv_t)> converter(iconv_open(encoding, "UTF-8"),
                                                          &iconv_close);
  if (converter.get() == reinterpret_cast<iconv_t>(-1)) {
    throw std::runtime_error(std::string("no converter to ") + encoding);
  }
  // iconv wants a writable input pointer, hence the copy. The output has room for four bytes per
  // input byte and 16 more.
  std::string in = text, out(text.size() * 4 + 16, '\0');
  char* from = in.data();
  char* to = out.data();
  std::size_t left = in.size(), room = out.size();
  if (iconv(converter.get(), &from, &left, &to, &room) == static_cast<std::size_t>(-1)) {
    throw std::runtime_error(std::string("cannot write the line in ") + encoding);
  }
  // room now holds the bytes left unused. For 12 bytes of UTF-8, four Chinese characters, the
  // buffer is 64 bytes; GBK writes 8, room is 56, and 64 - 56 leaves 8.
  out.resize(out.size() - room);
  return out;
}

// Both arguments go in as markup, unescaped, which lets a script row pass its script as `meta`.
// With top 16px and a line height of 25px the line fills 16 to 41 pixels, the height of the status
// strip, and nowrap keeps a long line from leaving it.
std::string Page(const std::string& meta, const std::string& line) {
  return "<html><head>" + meta +
         "<title>reply</title></head><body style=\"margin:0\">"
         "<p style=\"position:absolute;left:10px;top:16px;margin:0;font:13px/25px sans-serif;"
         "white-space:nowrap;color:#c05800\">" +
         line + "</p></body></html>";
}

namespace {

constexpr const char* kGb2312Meta =
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">";

}  // namespace

const std::vector<EncodingCase>& EncodingCases() {
  // Built on first use and kept for the life of the process, so references to the rows stay valid;
  // the initialisation is also safe when two server threads get here together.
  static const std::vector<EncodingCase> cases = {
      {"UnlabelledGbk", "text/html", "", "GBK", false, kGbkLine},
      {"UnlabelledGb18030", "text/html", "", "GB18030", false, kGb18030Line},
      {"Gb2312Header", "text/html; charset=gb2312", "", "GB2312", false, kGbkLine},
      {"Gb2312Meta", "text/html", kGb2312Meta, "GB2312", false, kGbkLine},
      {"Big5Meta", "text/html", "<meta charset=\"big5\">", "BIG5", false, kBig5Line},
      {"Utf8Labelled", "text/html; charset=utf-8", "", "UTF-8", false, kUtf8Line},
      {"Utf8Unlabelled", "text/html", "", "UTF-8", false, kUtf8Line},
      {"Utf8WithBom", "text/html", "", "UTF-8", true, kUtf8Line},
      {"UnlabelledAscii", "text/html", "", "UTF-8", false, kAsciiLine},
  };
  return cases;
}

namespace {

// Sends what happened to /report once the reply has had its time, from a page that stayed.
std::string ReportLater(const char* what) {
  // The timer dies with its page: if the page is left or reloaded within 1.5 seconds, this report
  // is not sent. The reloads and steps back that use it start at 100 ms or sooner, well before
  // that.
  return std::string("<script>setTimeout(function () { fetch('/report?what=") + what +
         "&result=stayed'); }, 1500);</script>";
}

std::string Script(const std::string& code) { return "<script>" + code + "</script>"; }

constexpr const char* kCalling = "正在回拨，请稍候";

}  // namespace

const std::vector<ScriptCase>& ScriptCases() {
  // `shown` is the text after tidying: in the message of several lines, the line break and two
  // spaces become one space and the last break goes. Where two alerts follow each other, the
  // second is expected. Rows with an empty line have no body text, so the strip's text has to come
  // from the dialog.
  static const std::vector<ScriptCase> cases = {
      {"Alert", Script("alert('注册成功，您的密码是 654321');"), "", "注册成功，您的密码是 654321",
       "", ""},
      {"AlertThenBack", Script("alert('密码错误，请重新输入');history.back();"), "",
       "密码错误，请重新输入", "", ""},
      {"ConfirmThenGoBack", Script("if(!confirm('余额不足，是否充值？'))history.go(-1);"), "",
       "余额不足，是否充值？", "", ""},
      {"Prompt", Script("var code = prompt('请输入验证码', '');"), "", "请输入验证码", "", ""},
      {"TwoAlerts", Script("alert('正在呼叫…');alert('呼叫已接通，请接听来电');"), "",
       "呼叫已接通，请接听来电", "", ""},
      {"MultiLineAlert", Script("alert('呼叫失败：\\n  对方号码无效\\n');"), "",
       "呼叫失败： 对方号码无效", "", ""},
      {"RefreshToItself", "<meta http-equiv=\"refresh\" content=\"0\">" + ReportLater("refresh"),
       kCalling, kCalling, "refresh", ""},
      {"Reload",
       Script("setTimeout(function () { location.reload(); }, 100);") + ReportLater("reload"),
       kCalling, kCalling, "reload", ""},
      {"BackOnceShown",
       Script("setTimeout(function () { history.back(); }, 100);") + ReportLater("back"), kCalling,
       kCalling, "back", ""},
      {"RedirectElsewhere", "", "", kLandingLine, "", kLandingPath},
  };
  return cases;
}

// The encoding table is searched first, so a name used in both tables would give its row there. An
// unknown name throws.
StyledReply StyledReplyNamed(const std::string& name, int* status, std::string* location) {
  for (const EncodingCase& row : EncodingCases()) {
    if (name != row.name) continue;
    const std::string page = Page(row.meta, row.shown);
    // The mark is put in front after the conversion, as the three raw bytes of UTF-8.
    return {row.content_type,
            (row.byte_order_mark ? "\xEF\xBB\xBF" : "") + Encode(page, row.encoding)};
  }
  for (const ScriptCase& row : ScriptCases()) {
    if (name != row.name) continue;
    // A redirect needs no body. This is the one branch that writes through the two pointers, so
    // they must be valid for such a row.
    if (*row.leads_to != '\0') {
      *status = 302;
      *location = row.leads_to;
      return {"text/html", ""};
    }
    // Script and line are converted together, so the text of the dialogs arrives as GB2312 too,
    // matching the label.
    return {"text/html; charset=gb2312", Encode(Page(row.head, row.line), "GB2312")};
  }
  throw std::invalid_argument("no styled reply " + name);
}

// Uses the same constant as the expectation in the redirect row, so the two cannot drift apart.
std::string LandingPage() { return OneLinePage("回拨", kLandingLine, Tone::kRinging); }

}  // namespace veltrane::standin
