/*
 * Builds the notice as a complete HTML document: the reason picks a fixed sentence, which is set
 * between constant pieces of markup and style.
 */
#include "status/refusal_notice.hpp"

namespace veltrane {

namespace {

const char* Wording(Refusal refusal) {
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
  }
  // Reached only by a value outside the cases above; without a default label, a compiler can warn
  // when a new enumerator lacks its case.
  return "未显示。";
}

}  // namespace

// The wording goes in unescaped, which holds while each sentence is a literal without markup
// characters.
std::string RefusalNoticePage(Refusal refusal) {
  // The line sits where the strip looks into the page: 8 to 273 pixels across, 16 to 41 down.
  return std::string(
             "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><style>"
             "html,body{margin:0;height:100%;background:") +
         kNoticeBackground +
         ";}p{position:absolute;left:8px;top:16px;width:265px;height:25px;margin:0;"
         "padding:0 4px;box-sizing:border-box;line-height:25px;font:13px sans-serif;"
         "color:#8a1c00;white-space:nowrap;overflow:hidden}</style></head><body><p>" +
         Wording(refusal) + "</p></body></html>";
}

}  // namespace veltrane
