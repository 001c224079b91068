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

// Pages for the fault tests. Those with script report what happened to /report?what=..&result=..
std::string NumberedPage(int number);
// The page's colour, "#rrggbb": the number's low bytes, so that a screenshot tells which is shown.
std::string NumberedColour(int number);
std::string HugePageChunk();
std::string DialogsPage();
std::string WindowOpenPage();
std::string ScriptNavigationPage(const std::string& address);
std::string PermissionsPage();
std::string ViewTransitionsPage();
// Drawn in this colour before its script takes the web process for ever.
std::string EndlessScriptPage();
inline constexpr const char* kEndlessScriptColour = "#40a040";
// Follows a link with the download attribute to /marker, which serves DownloadMarker(), a text
// of this process's own.
std::string ScriptDownloadPage();
std::string DownloadMarker();
std::string CommunityHomePage();

}  // namespace veltrane::standin
