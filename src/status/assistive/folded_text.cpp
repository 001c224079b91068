#include "status/assistive/folded_text.hpp"

#include <cstdint>

namespace veltrane {

namespace {

// JavaScript's WhiteSpace and LineTerminator: what `\s` and trim() match.
bool IsJavaScriptSpace(std::uint32_t c) {
  switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// The character at `at` and its length in bytes; a byte that starts no UTF-8 sequence is one
// character of its own, which is no space.
std::uint32_t CharacterAt(const std::string& text, std::size_t at, std::size_t* length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(at);
  *length = 1;
  if (first < 0x80) return first;
  const std::size_t follow = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
  if (follow == 0 || at + follow >= text.size()) return 0xFFFD;
  std::uint32_t c = first & (0x3F >> follow);
  for (std::size_t i = 1; i <= follow; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (byte(at + i) & 0x3F);
  }
  *length = follow + 1;
  return c;
}

}  // namespace

std::string FoldedWhiteSpace(const std::string& text, std::size_t longest) {
  std::string folded;
  std::size_t characters = 0;
  bool space_pending = false;
  for (std::size_t at = 0; at < text.size() && characters < longest;) {
    std::size_t length = 1;
    const std::uint32_t c = CharacterAt(text, at, &length);
    if (IsJavaScriptSpace(c)) {
      space_pending = !folded.empty();
    } else {
      if (space_pending) {
        folded += ' ';
        space_pending = false;
        if (++characters == longest) break;
      }
      folded.append(text, at, length);
      ++characters;
    }
    at += length;
  }
  return folded;
}

}  // namespace veltrane
