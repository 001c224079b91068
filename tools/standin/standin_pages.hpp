#pragma once

#include <string>

namespace veltrane::standin {

std::string EscapeHtml(const std::string& text);

// Each kind of reply has a colour of its own, so that a screenshot tells which one is shown.
enum class Tone { kAnnouncement, kRegistered, kRinging, kRefused };
const char* ToneColour(Tone tone);

// A page whose one line falls inside the window's status strip (8..273 by 16..41 pixels).
std::string OneLinePage(const std::string& title, const std::string& line, Tone tone);

std::string StripFixturePage();
std::string CommunityHomePage();

}  // namespace veltrane::standin
