#pragma once

// Replies that try to send a press's address again, or the other press's, in every way a page
// can make a request: the phones must ring only when a button is pressed. Each row says what the
// strip should end on and which other pages of the service the reply may bring.

#include <string>
#include <vector>

#include "styled_replies.hpp"

namespace veltrane::standin {

struct ResendCase {
  const char* name;
  std::string head;   // what the reply's head holds; kOtherPress stands for the other press's
                      // address, as a script's string
  std::string line;   // the line of its body
  std::string shown;  // what the strip should read once the reply has done what it tries
  // A Refresh header, or "".
  const char* refresh;
  // What the page reports to /report?what=... once what it tried has had its time, or "".
  const char* reported;
  // Another page of the service that the reply may bring, and how many times, or "".
  const char* brings;
  int brought;
  // Unlabelled UTF-8, which the program shows again in its own encoding; else labelled gb2312.
  bool shown_again = false;
  // Where the reply redirects to, or "".
  const char* redirect = "";
};
inline constexpr const char* kOtherPress = "OTHER_PRESS";
const std::vector<ResendCase>& ResendCases();

// The reply of the row that has the name, with `other_press` (a path and query) put in for
// kOtherPress; `refresh` and `redirect` are set to its Refresh header and its redirect, if it has
// them.
StyledReply ResendReplyNamed(const std::string& name, const std::string& other_press,
                             std::string* refresh, std::string* redirect);

// A status page that refreshes itself until its second showing: /status?n=1, then n=2.
std::string StatusPage(int n);
inline constexpr const char* kStatusPath = "/status";
inline constexpr const char* kStatusLine = "呼叫已接通，请接听来电。";
// A picture that a reply holds.
inline constexpr const char* kPicturePath = "/picture";
// A result page in UTF-8 with no label, which the program shows again, with the picture.
std::string ShownAgainPage();
inline constexpr const char* kShownAgainPath = "/shown-again";

}  // namespace veltrane::standin
