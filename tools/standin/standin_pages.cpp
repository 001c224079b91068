#include "standin_pages.hpp"

#include <cstdio>
#include <random>

namespace veltrane::standin {

// One pass over the input, so the ampersands it adds are not escaped again. Bytes of multi-byte
// UTF-8 characters match no case and pass unchanged.
std::string EscapeHtml(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&#39;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

const char* ToneColour(Tone tone) {
  switch (tone) {
    case Tone::kAnnouncement: return "#14508c";
    case Tone::kRegistered: return "#00802b";
    case Tone::kRinging: return "#c05800";
    case Tone::kRefused: return "#c00000";
  }
  // Reached only by a value outside the enumerators; with no default in the switch, a compiler can
  // warn about a tone left out.
  return "#000000";
}

// Title and line are escaped here, so callers pass plain text. A line wider than 261 pixels is cut
// off, not wrapped.
std::string OneLinePage(const std::string& title, const std::string& line, Tone tone) {
  return "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>" +
         EscapeHtml(title) +
         "</title><style>html,body{margin:0;background:#fff}"
         "p{position:absolute;left:10px;top:16px;width:261px;height:25px;margin:0;"
         "font:13px/25px \"Noto Sans CJK SC\",sans-serif;white-space:nowrap;overflow:hidden;"
         "color:" + ToneColour(tone) + ";font-weight:bold}</style></head><body><p>" +
         EscapeHtml(line) + "</p></body></html>";
}

// The two small squares sit in the strip's opposite corners: the last ends at 267 + 6 = 273 and 35
// + 6 = 41, just where the strip does (8 + 265, 16 + 25). A view shifted by a pixel thus shows the
// cyan around it or loses part of a square. The page is made far larger than the strip, so it can
// also scroll.
std::string StripFixturePage() {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>strip</title>"
         "<style>html,body{margin:0;background:#00ffff;height:2000px;width:3000px}"
         "div{position:absolute}"
         "#strip{left:8px;top:16px;width:265px;height:25px;background:#00ff00}"
         "#first{left:8px;top:16px;width:6px;height:6px;background:#0000ff}"
         "#last{left:267px;top:35px;width:6px;height:6px;background:#ffff00}"
         "</style></head><body><div id=\"strip\"></div><div id=\"first\"></div>"
         "<div id=\"last\"></div></body></html>";
}

// The low byte is red and the next one green: 300 is 0x012C and gives #2c0140. Numbers from 0 to
// 65535 have distinct colours; beyond that they repeat. The buffer holds the seven characters and
// the terminator exactly.
std::string NumberedColour(int number) {
  char colour[8];
  std::snprintf(colour, sizeof colour, "#%02x%02x40", number & 0xFF, (number >> 8) & 0xFF);
  return colour;
}

std::string NumberedPage(int number) {
  return std::string("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") +
         std::to_string(number) +
         "</title></head><body style=\"margin:0;background:" + NumberedColour(number) +
         ";height:2000px\"></body></html>";
}

// Whole lines only, so the chunk runs slightly over 64 KiB: 1338 lines of 49 bytes make 65562.
std::string HugePageChunk() {
  std::string chunk;
  while (chunk.size() < 64 * 1024) chunk += "<p>veltrane huge reply 0123456789 abcdefghij</p>\n";
  return chunk;
}

namespace {
// report() goes on while the request is under way; reportNow() waits for it, for a page that
// may give way as soon as its script ends.
constexpr const char* kReport =
    "<script>function reportAddress(what, result) {"
    "  return '/report?what=' + what + '&result=' + encodeURIComponent(String(result));"
    "}"
    "function report(what, result) { return fetch(reportAddress(what, result)); }"
    "function reportNow(what, result) {"
    "  var request = new XMLHttpRequest();"
    "  request.open('GET', reportAddress(what, result), false);"
    "  request.send();"
    "}</script>";

// The body is inserted as markup, unescaped. The functions stand in the head so that they exist
// when the body's scripts run.
std::string ScriptPage(const std::string& body) {
  return std::string("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>t</title>") +
         kReport + "</head><body>" + body + "</body></html>";
}
}  // namespace

// Each result is reported before the script goes on: the dialogs' message takes the page's
// place once it has loaded, and a report still under way would go with it.
std::string DialogsPage() {
  // The results are sent as text: alert gives "undefined", confirm "true" or "false", and a
  // dismissed prompt "null".
  return ScriptPage(
      "<p>dialogs</p><script>"
      "reportNow('alert', alert('veltrane alert'));"
      "reportNow('confirm', confirm('veltrane confirm'));"
      "reportNow('prompt', prompt('veltrane prompt', 'default'));"
      "</script>");
}

std::string EndlessScriptPage() {
  // Two frames on, so that the page has been drawn before its script takes the process.
  return std::string("<body style=\"margin:0;background:") + kEndlessScriptColour +
         ";height:2000px\"></body><script>"
         "requestAnimationFrame(function () { requestAnimationFrame(function () {"
         "  for (;;) {}"
         "}); });</script>";
}

std::string ViewTransitionsPage() {
  // Each transition starts when the one before has finished, and finally keeps the chain going
  // even if one is rejected. After 20 starts it reports how many callbacks ran, so 20 means that
  // none was lost; "none" means the browser lacks the call.
  return ScriptPage(
      "<p id=\"count\" style=\"will-change:transform\">0</p><script>"
      "var ran = 0, started = 0;"
      "function next() {"
      "  if (!document.startViewTransition) { report('transitions', 'none'); return; }"
      "  if (started === 20) { report('transitions', ran); return; }"
      "  started++;"
      "  document.startViewTransition(function () {"
      "    document.getElementById('count').textContent = ++ran;"
      "  }).finished.finally(next);"
      "}"
      "next();"
      "</script>");
}

std::string WindowOpenPage() {
  // Reports "true" when window.open returned null. The how parameter tells a request by the script
  // from one by the link; "followed" says only that the script went on after the click.
  return ScriptPage(
      "<a id=\"away\" target=\"_blank\" href=\"/opened?how=link\">away</a><script>"
      "report('open', window.open('/opened?how=script') === null);"
      "document.getElementById('away').click();"
      "report('followed', 'yes');"
      "</script>");
}

std::string ScriptDownloadPage() {
  // The download attribute turns the click into a save under that name; it is honoured because
  // /marker is on the page's own origin.
  return ScriptPage(
      "<a id=\"save\" download=\"veltrane-reply.txt\" href=\"/marker\">save</a><script>"
      "document.getElementById('save').click();</script>");
}

std::string ScriptNavigationPage(const std::string& address) {
  // The address goes into a single-quoted script string as it is, so it must hold no single quote.
  // "tried" shows that the script ran, not that the navigation succeeded.
  return ScriptPage("<script>report('navigate', 'tried'); location.href = '" + address +
                    "';</script>");
}

std::string PermissionsPage() {
  // Each request reports on its own, in whatever order the answers come. A missing media or
  // notification interface is reported as denied, so that a waiting test still gets an answer; a
  // geolocation code of 1 means permission denied.
  return ScriptPage(
      "<script>"
      "navigator.geolocation.getCurrentPosition("
      "  () => report('geolocation', 'granted'), e => report('geolocation', 'denied:' + e.code));"
      "if (navigator.mediaDevices) {"
      "  navigator.mediaDevices.getUserMedia({video: true, audio: true})"
      "    .then(() => report('media', 'granted'), e => report('media', 'denied:' + e.name));"
      "} else { report('media', 'denied:unavailable'); }"
      "if (window.Notification) {"
      "  Notification.requestPermission().then(p => report('notification', p));"
      "} else { report('notification', 'denied:unavailable'); }"
      "</script>");
}

std::string DownloadMarker() {
  // Its own in each process: a scan for it must not find another run's build or download.
  static const std::string marker = [] {
    // Drawn once, at the first call, and the same for the rest of the process, so the marker
    // served can be compared with the one searched for.
    std::random_device random;
    return "VELTRANE-DOWNLOAD-MARKER-" + std::to_string(random()) + "-" + std::to_string(random());
  }();
  return marker;
}

std::string CommunityHomePage() {
  return "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
         "<title>Veltrane综合社区</title></head><body><h1>Veltrane综合社区</h1>"
         "<p>更多免费资源、绿色软件。（本页由本地替身服务提供。）</p></body></html>";
}

}  // namespace veltrane::standin
