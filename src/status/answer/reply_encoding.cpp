/*
 * Decides from a reply's Content-Type and raw bytes alone whether it has to be shown again as
 * UTF-8. EncodingToShowAgainIn first rules out replies that name an encoding, then those that are
 * plain ASCII, then those that fail the strict UTF-8 walk. The functions keep no state, so they
 * can be called in any order.
 */
#include "status/answer/reply_encoding.hpp"

#include <algorithm>
#include <cctype>

namespace veltrane {

namespace {

// Where the HTML standard's prescan looks for a charset in the markup.
constexpr std::size_t kPrescanLength = 1024;

// Goes through unsigned char because std::tolower is undefined for negative values, which bytes
// from 0x80 up are where char is signed.
std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

bool HasCharsetParameter(std::string_view content_type) {
  const std::string lower = Lower(content_type);
  // Tries each parameter in turn, so charset need not come first. In "text/html; charset=gbk" the
  // semicolon is at 9, the name at 11, the equals sign at 18 and the value at 19.
  for (std::size_t at = lower.find(';'); at != std::string::npos; at = lower.find(';', at + 1)) {
    std::size_t name = lower.find_first_not_of(" \t", at + 1);
    if (name == std::string::npos || lower.compare(name, 7, "charset") != 0) continue;
    std::size_t equals = lower.find_first_not_of(" \t", name + 7);
    if (equals == std::string::npos || lower[equals] != '=') continue;
    const std::size_t value = lower.find_first_not_of(" \t\"'", equals + 1);
    // An empty value, as in "charset=" or "charset=;", does not count as a label.
    if (value != std::string::npos && lower[value] != ';') return true;
  }
  return false;
}

bool HasByteOrderMark(std::string_view body) {
  return body.starts_with("\xEF\xBB\xBF") || body.starts_with("\xFE\xFF") ||
         body.starts_with("\xFF\xFE");
}

// A <meta> with a charset (either form), or an XML declaration with an encoding.
bool DeclaresCharsetInMarkup(std::string_view body) {
  const std::string head = Lower(body.substr(0, kPrescanLength));
  if (head.starts_with("<?xml")) {
    // With no "?>" in the prescanned part, end is npos and the whole of head is searched.
    const std::size_t end = head.find("?>");
    if (head.substr(0, end).find("encoding") != std::string::npos) return true;
  }
  for (std::size_t at = head.find("<meta"); at != std::string::npos;
       at = head.find("<meta", at + 5)) {
    // To its end, or to the end of what was looked at (npos less `at` is still past it).
    const std::string_view tag = std::string_view(head).substr(at, head.find('>', at) - at);
    if (tag.find("charset") != std::string_view::npos) return true;
  }
  return false;
}

bool IsAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

bool IsLabelled(std::string_view content_type, std::string_view body) {
  return HasCharsetParameter(content_type) || HasByteOrderMark(body) ||
         DeclaresCharsetInMarkup(body);
}

bool IsUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    const unsigned char lead = byte(i);
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;   // overlong
      if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;   // overlong
      if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
    } else {
      // 0x80 to 0xC1 and 0xF5 to 0xFF can't start a sequence.
      return false;
    }
    // Must come before the reads below, which would otherwise run past the end when the last
    // sequence is cut short.
    if (i + length > bytes.size()) return false;
    if (byte(i + 1) < low || byte(i + 1) > high) return false;
    for (std::size_t k = 2; k < length; ++k) {
      if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return false;
    }
    i += length;
  }
  return true;
}

std::optional<std::string> EncodingToShowAgainIn(std::string_view content_type,
                                                 std::string_view body) {
  // The bytes D6 D0 fail IsUtf8, as D0 is above BF, and keep their first reading; E4 B8 AD passes
  // and gives "UTF-8". An empty body counts as ASCII.
  if (IsLabelled(content_type, body) || IsAscii(body) || !IsUtf8(body)) return std::nullopt;
  return "UTF-8";
}

}  // namespace veltrane
