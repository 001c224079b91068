#pragma once

#include <string>

namespace veltrane::standin {

std::string EscapeHtml(const std::string& text);

// A page whose one line falls inside the window's status strip (8..273 by 16..41 pixels).
std::string OneLinePage(const std::string& title, const std::string& line);

std::string StripFixturePage();
std::string CommunityHomePage();

}  // namespace veltrane::standin
