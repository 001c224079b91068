#include "styled_replies.hpp"

#include <iconv.h>

#include <memory>
#include <stdexcept>

#include "standin_pages.hpp"

namespace veltrane::standin {

namespace {

constexpr const char* kGbkLine = "注册成功，您的密码是 123456。正在回拨，请稍候。";
// 𠮷 is four bytes in GB18030 and not in GBK at all.
constexpr const char* kGb18030Line = "𠮷野家订餐热线：呼叫成功。";
constexpr const char* kBig5Line = "註冊成功，您的密碼是 123456。";
constexpr const char* kUtf8Line = "呼叫成功，正在回拨 13800138000。";
constexpr const char* kAsciiLine = "Registered. Password: 123456.";

std::string Encode(const std::string& text, const char* encoding) {
  const std::unique_ptr<void, int (*)(iconv_t)> converter(iconv_open(encoding, "UTF-8"),
                                                          &iconv_close);
  if (converter.get() == reinterpret_cast<iconv_t>(-1)) {
    throw std::runtime_error(std::string("no converter to ") + encoding);
  }
  std::string in = text, out(text.size() * 4 + 16, '\0');
  char* from = in.data();
  char* to = out.data();
  std::size_t left = in.size(), room = out.size();
  if (iconv(converter.get(), &from, &left, &to, &room) == static_cast<std::size_t>(-1)) {
    throw std::runtime_error(std::string("cannot write the line in ") + encoding);
  }
  out.resize(out.size() - room);
  return out;
}

// A one-line page as such a service writes it; `meta` goes into its head as it stands.
std::string Page(const std::string& meta, const std::string& line) {
  return "<html><head>" + meta +
         "<title>reply</title></head><body style=\"margin:0\">"
         "<p style=\"position:absolute;left:10px;top:16px;margin:0;font:13px/25px sans-serif;"
         "white-space:nowrap;color:#c05800\">" +
         line + "</p></body></html>";
}

constexpr const char* kGb2312Meta =
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">";

}  // namespace

const std::vector<EncodingCase>& EncodingCases() {
  static const std::vector<EncodingCase> cases = {
      {"UnlabelledGbk", kGbkLine},       {"UnlabelledGb18030", kGb18030Line},
      {"Gb2312Header", kGbkLine},        {"Gb2312Meta", kGbkLine},
      {"Big5Meta", kBig5Line},           {"Utf8Labelled", kUtf8Line},
      {"Utf8Unlabelled", kUtf8Line},     {"Utf8WithBom", kUtf8Line},
      {"UnlabelledAscii", kAsciiLine},
  };
  return cases;
}

StyledReply EncodedReply(const std::string& name) {
  if (name == "UnlabelledGbk") return {"text/html", Encode(Page("", kGbkLine), "GBK")};
  if (name == "UnlabelledGb18030") {
    return {"text/html", Encode(Page("", kGb18030Line), "GB18030")};
  }
  if (name == "Gb2312Header") {
    return {"text/html; charset=gb2312", Encode(Page("", kGbkLine), "GB2312")};
  }
  if (name == "Gb2312Meta") return {"text/html", Encode(Page(kGb2312Meta, kGbkLine), "GB2312")};
  if (name == "Big5Meta") {
    return {"text/html", Encode(Page("<meta charset=\"big5\">", kBig5Line), "BIG5")};
  }
  if (name == "Utf8Labelled") return {"text/html; charset=utf-8", Page("", kUtf8Line)};
  if (name == "Utf8Unlabelled") return {"text/html", Page("", kUtf8Line)};
  if (name == "Utf8WithBom") return {"text/html", "\xEF\xBB\xBF" + Page("", kUtf8Line)};
  if (name == "UnlabelledAscii") return {"text/html", Page("", kAsciiLine)};
  throw std::invalid_argument("no encoded reply " + name);
}

namespace {

// Sends what happened to /report once the reply has had its time, from a page that stayed.
std::string ReportLater(const char* what) {
  return std::string("<script>setTimeout(function () { fetch('/report?what=") + what +
         "&result=stayed'); }, 1500);</script>";
}

}  // namespace

const std::vector<ScriptCase>& ScriptCases() {
  static const std::vector<ScriptCase> cases = {
      {"Alert", "注册成功，您的密码是 654321", "", ""},
      {"AlertThenBack", "密码错误，请重新输入", "", ""},
      {"ConfirmThenGoBack", "余额不足，是否充值？", "", ""},
      {"Prompt", "请输入验证码", "", ""},
      {"TwoAlerts", "呼叫已接通，请接听来电", "", ""},
      {"MultiLineAlert", "呼叫失败： 对方号码无效", "", ""},
      {"RefreshToItself", "正在回拨，请稍候", "refresh", ""},
      {"Reload", "正在回拨，请稍候", "reload", ""},
      {"BackOnceShown", "正在回拨，请稍候", "back", ""},
      {"RedirectElsewhere", kLandingLine, "", kLandingPath},
  };
  return cases;
}

StyledReply ScriptedReply(const std::string& name, int* status, std::string* location) {
  const auto gb2312 = [](const std::string& head, const std::string& line) {
    return StyledReply{"text/html; charset=gb2312", Encode(Page(head, line), "GB2312")};
  };
  const auto script = [&](const std::string& code) {
    return gb2312("<script>" + code + "</script>", "");
  };
  if (name == "Alert") return script("alert('注册成功，您的密码是 654321');");
  if (name == "AlertThenBack") return script("alert('密码错误，请重新输入');history.back();");
  if (name == "ConfirmThenGoBack") {
    return script("if(!confirm('余额不足，是否充值？'))history.go(-1);");
  }
  if (name == "Prompt") return script("var code = prompt('请输入验证码', '');");
  if (name == "TwoAlerts") return script("alert('正在呼叫…');alert('呼叫已接通，请接听来电');");
  if (name == "MultiLineAlert") return script("alert('呼叫失败：\\n  对方号码无效\\n');");
  if (name == "RefreshToItself") {
    return gb2312("<meta http-equiv=\"refresh\" content=\"0\">" + ReportLater("refresh"),
                  "正在回拨，请稍候");
  }
  if (name == "Reload") {
    return gb2312("<script>setTimeout(function () { location.reload(); }, 100);</script>" +
                      ReportLater("reload"),
                  "正在回拨，请稍候");
  }
  if (name == "BackOnceShown") {
    return gb2312("<script>setTimeout(function () { history.back(); }, 100);</script>" +
                      ReportLater("back"),
                  "正在回拨，请稍候");
  }
  if (name == "RedirectElsewhere") {
    *status = 302;
    *location = kLandingPath;
    return {"text/html", ""};
  }
  throw std::invalid_argument("no scripted reply " + name);
}

std::string LandingPage() { return OneLinePage("回拨", kLandingLine, Tone::kRinging); }

}  // namespace veltrane::standin
