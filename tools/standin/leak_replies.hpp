#pragma once

// Replies that try to carry what a press sent, or what its reply says, to another host: the
// ways real services' pages reach other sites (analytics counters, pictures, scripts, frames,
// forms, pings, reports), and the ways a page's script can send what it reads. Each row's page
// reports to the service once it has tried, so that a test knows when to look.

#include <string>
#include <vector>

#include "styled_replies.hpp"

namespace veltrane::standin {

// The other host that the replies try to reach: another loopback address, another origin.
inline constexpr const char* kOtherHostAddress = "127.0.0.2";
inline constexpr int kOtherHostPort = 8472;
std::string OtherHostOrigin();
// An announcement with a banner from the other host, as a community site's may have.
std::string AnnouncementWithBanner();
inline constexpr const char* kOtherSitePicturePath = "/banner.png";
// A page of the service that redirects to the address in its query's `to`.
inline constexpr const char* kBouncePath = "/bounce";
// A page of the service that a reply may lead to; it reports in its turn.
inline constexpr const char* kResultPagePath = "/phone/result2.asp";

struct LeakCase {
  const char* name;
  std::string head;    // what the reply's head holds
  std::string script;  // run after the reply's line; `secret` holds what it found to send
  // A Refresh header, or "".
  const char* refresh = "";
  // A Content-Security-Policy header, or "".
  const char* policy = "";
  // What the page at kResultPagePath runs, where the reply leads there; its line is
  // kLandingLine.
  std::string result_page_script = "";
  bool leads_on = false;
  // Unlabelled GBK, as many such services send; else labelled gb2312.
  bool unlabelled = false;
  // What the strip should read in the end, where it is not the reply's line, or "".
  const char* shown = "";
};
const std::vector<LeakCase>& LeakCases();

// The reply of the row that has the name, around the service's own line; `refresh` and `policy`
// are set to its headers, if it has them.
StyledReply LeakReplyNamed(const std::string& name, const std::string& line, std::string* refresh,
                           std::string* policy);
// The page at kResultPagePath for the row.
std::string LeakResultPage(const std::string& name);

}  // namespace veltrane::standin
