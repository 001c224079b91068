#pragma once

// Replies as the services of this kind really write them: in the encodings they use, labelled
// or not, and speaking through script dialogs, history and refreshes. Each table row says what
// the strip should end on, so that the tests read their expectations from the same place.

#include <string>
#include <vector>

namespace veltrane::standin {

struct StyledReply {
  std::string content_type;
  std::string body;  // the bytes as sent
};

// The text in the encoding, as iconv names it.
std::string Encode(const std::string& text, const char* encoding);
// A one-line page as such a service writes it; `meta` goes into its head as it stands.
std::string Page(const std::string& meta, const std::string& line);

struct EncodingCase {
  const char* name;
  const char* content_type;  // as sent
  const char* meta;          // put into the page's head as it stands
  const char* encoding;      // the bytes', as iconv names it
  bool byte_order_mark;
  std::string shown;  // the text as the strip should read it, in UTF-8
};
// Unlabelled GBK, unlabelled GB18030 with a character of four bytes, gb2312 in the header and in
// a meta, big5 in a meta, UTF-8 labelled, unlabelled and with a BOM, and plain ASCII.
const std::vector<EncodingCase>& EncodingCases();

struct ScriptCase {
  const char* name;
  std::string head;   // what the reply's head holds, its script or meta; labelled gb2312
  std::string line;   // the line of its body
  std::string shown;  // what the strip should read once the reply has run
  // What the page reports to /report?what=... once what it tried has had its time, or "".
  const char* reported;
  // Another page of the service that the reply redirects to, or "".
  const char* leads_to;
};
// alert; alert then history.back(); confirm then history.go(-1); prompt; two alerts; a message
// of several lines; a refresh to itself; location.reload(); history.back() once the reply is
// shown; a redirect to another page of the service.
const std::vector<ScriptCase>& ScriptCases();

// The reply of the row of either table that has the name; `status` and `location` are set for a
// redirect.
StyledReply StyledReplyNamed(const std::string& name, int* status, std::string* location);
// The page at ScriptCase::leads_to.
std::string LandingPage();
inline constexpr const char* kLandingPath = "/landing";
inline constexpr const char* kLandingLine = "呼叫请求已受理，请等待回拨。";

}  // namespace veltrane::standin
