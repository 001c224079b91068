#pragma once

#include <string>

namespace veltrane {

// Why the strip did not show what a load brought.
enum class Refusal {
  kDownload,
  kAttachment,
  kUnsupportedType,
  kOversized,
  kBlockedScheme,
  kViewEnded,  // the web process ended during the load
  kViewStuck,  // the web process stopped answering while it took in the reply
};

// The notice's background fills the strip, so that no earlier reply shows beside it.
inline constexpr const char* kNoticeBackground = "#fff1d6";
inline constexpr const char* kMessageBackground = "#ffffff";
// While a load is awaited the strip is covered: blank at first, so that a quick reply comes with
// nothing flashing before it, and after a short while with a line that says it waits.
inline constexpr const char* kBlankCoverBackground = "#ffffff";
inline constexpr const char* kWaitingBackground = "#cfdff5";
inline constexpr const char* kWaitingLine = "正在等待服务器的回复…";
// A reply from the service on a working network is drawn 20 to 90 ms after its request (press
// to reply, measured); a line that flashed before each of those would read as a fault.
inline constexpr int kWaitingGraceMilliseconds = 300;

// The one line that says why.
std::string RefusalLine(Refusal refusal);

// A one-line page of ours, shown in the strip in place of what was refused or what failed to
// come. It is loaded as local content and asks nothing of the network.
std::string NoticePage(const std::string& line);

// The same for what a reply's script said in a dialog, which is the service's answer: dark text
// on the strip's white, on one line however many the message had.
std::string MessagePage(const std::string& message);

}  // namespace veltrane
