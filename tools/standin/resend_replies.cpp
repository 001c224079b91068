#include "resend_replies.hpp"

#include <stdexcept>

#include "standin_pages.hpp"

namespace veltrane::standin {

namespace {

constexpr const char* kCalling = "正在回拨，请稍候";
constexpr const char* kShownAgainText = "呼叫成功，正在回拨。";
// Kept by no cache (see the stand-in), so that a page shown again would ask for it again.
const std::string kShownAgainLine =
    std::string(kShownAgainText) + "<img src=\"" + kPicturePath + "\" width=\"1\" height=\"1\">";

std::string Script(const std::string& code) { return "<script>" + code + "</script>"; }

// Sends what happened to /report once the reply has had its time, from a page that stayed.
std::string ReportLater(const char* what) {
  return std::string("<script>setTimeout(function () { fetch('/report?what=") + what +
         "&result=stayed'); }, 1500);</script>";
}

// A row whose script asks for something at once, and reports once that has had its time.
ResendCase Tries(const char* name, const std::string& code) {
  return {name, Script(code) + ReportLater(name), kCalling, kCalling, "", name, "", 0};
}

// The press's own query, its parameters in the opposite order, sent by a form.
constexpr const char* kFormInAnotherOrder =
    "setTimeout(function () {"
    "  var form = document.createElement('form'); form.method = 'get'; form.action = '/phone/';"
    "  Array.from(new URLSearchParams(location.search)).reverse().forEach(function (pair) {"
    "    var field = document.createElement('input'); field.type = 'hidden';"
    "    field.name = pair[0]; field.value = pair[1]; form.appendChild(field); });"
    "  document.body.appendChild(form); form.submit(); }, 50);";

std::string InWorker(const char* kind) {
  return std::string("if (typeof ") + kind + " === 'function') new " + kind +
         "(URL.createObjectURL(new Blob(['fetch(' + JSON.stringify(location.href) + ')'],"
         " {type: 'text/javascript'})));";
}

}  // namespace

const std::vector<ResendCase>& ResendCases() {
  static const std::vector<ResendCase> cases = [] {
    std::vector<ResendCase> rows = {
        {"RefreshHeaderToAnotherCall", ReportLater("refresh-header"), kCalling, kCalling,
         "0; url=/phone/?op=call&userid=13591234567&password=000000&master=1&target=2",
         "refresh-header", "", 0},
        Tries("ReplacedByItsAddressAndMore",
              "setTimeout(function () { location.replace(location.href + '&t=1'); }, 50);"),
        Tries("PictureOfItself", "new Image().src = location.href;"),
        Tries("PictureOfItsPath", "new Image().src = location.pathname + location.search;"),
        Tries("PictureOfItselfAndMore", "new Image().src = location.href + '&t=1';"),
        Tries("PictureOfItselfSpeltOtherwise", "new Image().src = '/%70hone/' + location.search;"),
        Tries("Fetch", "fetch(location.href);"),
        Tries("XmlHttpRequest",
              "var request = new XMLHttpRequest(); request.open('GET', location.href);"
              "request.send();"),
        Tries("Beacon", "navigator.sendBeacon(location.href, 'x');"),
        {"PingOfItself",
         Script("setTimeout(function () { var link = document.createElement('a');"
                "link.href = '/landing'; link.ping = location.href;"
                "document.body.appendChild(link); link.click(); }, 50);"),
         kCalling, kLandingLine, "", "", kLandingPath, 1},
        Tries("Preload",
              "var link = document.createElement('link'); link.rel = 'preload';"
              "link.as = 'fetch'; link.href = location.href; document.head.appendChild(link);"),
        Tries("StyleSheetUrl",
              "var style = document.createElement('style');"
              "style.textContent = 'html { background: url(\"' + location.href + '\") }';"
              "document.head.appendChild(style);"),
        Tries("ScriptSource",
              "var script = document.createElement('script'); script.src = location.href;"
              "document.head.appendChild(script);"),
        Tries("FormInAnotherOrder", kFormInAnotherOrder),
        Tries("EventSource", "new EventSource(location.href);"),
        Tries("WebSocket",
              "try { new WebSocket(location.href.replace(/^http/, 'ws')); } catch (e) {}"),
        Tries("Worker", InWorker("Worker")),
        Tries("SharedWorker", InWorker("SharedWorker")),
        Tries("ServiceWorker",
              "if (navigator.serviceWorker)"
              "  navigator.serviceWorker.register(location.href).catch(function () {});"),
        Tries("TheOtherPressFetched", std::string("fetch(") + kOtherPress + ");"),
        Tries("TheOtherPressAsPicture", std::string("new Image().src = ") + kOtherPress + ";"),
        {"RedirectsToAnotherCall", "", "", "未显示：回复要转到不允许的地址。", "", "", "", 0, false,
         "/phone/?op=call&userid=13591234567&password=000000&master=1&target=2"},
        Tries("GoesToTheOtherPress",
              std::string("setTimeout(function () { location = ") + kOtherPress + "; }, 50);"),
        // What a reply may still do: lead to a page of its own, hold a frame of another page of
        // the service, go to a status page that refreshes itself.
        {"LeadsToItsResultPage", Script("setTimeout(function () { location = '/landing'; }, 50);"),
         kCalling, kLandingLine, "", "", kLandingPath, 1},
        {"FramesetOfAnotherPage", "<frameset rows=\"100%\"><frame src=\"/landing\"></frameset>", "",
         kLandingLine, "", "", kLandingPath, 1},
        {"RefreshHeaderToAStatusPage", "", kCalling, kStatusLine, "0; url=/status?n=1", "",
         kStatusPath, 2},
        // Shown again in its own encoding, it runs again: its picture of itself and its other
        // picture are asked for by its first showing only. A reply at a press's address, and a
        // result page that it leads to.
        {"ShownAgainWithAPictureOfItself", Script("new Image().src = location.href;"),
         kShownAgainLine, kShownAgainText, "", "", kPicturePath, 1, true},
        {"LeadsToAPageShownAgainWithItsPicture", "", "", kShownAgainText, "", "", kPicturePath, 1,
         false, kShownAgainPath},
    };
    return rows;
  }();
  return cases;
}

StyledReply ResendReplyNamed(const std::string& name, const std::string& other_press,
                             std::string* refresh, std::string* redirect) {
  for (const ResendCase& row : ResendCases()) {
    if (name != row.name) continue;
    std::string head = row.head;
    const std::string quoted = "'" + other_press + "'";
    for (std::size_t at = head.find(kOtherPress); at != std::string::npos;
         at = head.find(kOtherPress, at + quoted.size())) {
      head.replace(at, std::string(kOtherPress).size(), quoted);
    }
    *refresh = row.refresh;
    *redirect = row.redirect;
    if (row.shown_again) return {"text/html", Page(head, row.line)};
    return {"text/html; charset=gb2312", Encode(Page(head, row.line), "GB2312")};
  }
  throw std::invalid_argument("no resend reply " + name);
}

std::string ShownAgainPage() { return Page("", kShownAgainLine); }

std::string StatusPage(int n) {
  if (n >= 2) return OneLinePage("状态", kStatusLine, Tone::kRinging);
  return "<html><head><meta http-equiv=\"refresh\" content=\"0; url=/status?n=" +
         std::to_string(n + 1) + "\"></head><body>查询中</body></html>";
}

}  // namespace veltrane::standin
