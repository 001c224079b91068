#include "status/notice/notice_pages.hpp"

#include <glib.h>

namespace veltrane {

std::string RefusalLine(Refusal refusal) {
  switch (refusal) {
    case Refusal::kDownload:
      return "未显示：服务的回复是一个下载。";
    case Refusal::kAttachment:
      return "未显示：服务的回复是附件。";
    case Refusal::kUnsupportedType:
      return "未显示：服务的回复类型无法显示。";
    case Refusal::kOversized:
      return "未显示：服务的回复过大。";
    case Refusal::kBlockedScheme:
      return "未显示：回复要转到不允许的地址。";
    case Refusal::kViewEnded:
      return "未显示：显示回复的进程意外结束。";
    case Refusal::kViewStuck:
      return "未显示：显示回复的进程停止了响应。";
  }
  return "未显示。";
}

namespace {

// The line sits where the strip looks into the page: 8 to 273 pixels across, 16 to 41 down.
std::string OneLinePage(const std::string& line, const char* background, const char* colour) {
  // A server's name in the line comes from an address that a reply may have redirected to, and a
  // message is the reply's own text.
  g_autofree char* escaped = g_markup_escape_text(line.c_str(), -1);
  return std::string(
             "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><style>"
             "html,body{margin:0;height:100%;background:") +
         background +
         ";}p{position:absolute;left:8px;top:16px;width:265px;height:25px;margin:0;"
         "padding:0 4px;box-sizing:border-box;line-height:25px;font:13px sans-serif;"
         "color:" +
         colour +
         ";white-space:nowrap;overflow:hidden;text-overflow:ellipsis}"
         "</style></head><body><p>" +
         escaped + "</p></body></html>";
}

}  // namespace

std::string NoticePage(const std::string& line) {
  return OneLinePage(line, kNoticeBackground, "#8a1c00");
}

std::string MessagePage(const std::string& message) {
  return OneLinePage(message, kMessageBackground, "#1a1a1a");
}

}  // namespace veltrane
