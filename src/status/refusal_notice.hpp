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
};

// The notice's background fills the strip, so that no earlier reply shows beside it.
inline constexpr const char* kNoticeBackground = "#fff1d6";

// A one-line page of ours, shown in the strip in place of what was refused. It is loaded as
// local content and asks nothing of the network.
std::string RefusalNoticePage(Refusal refusal);

}  // namespace veltrane
