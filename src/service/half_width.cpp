#include "service/half_width.hpp"

namespace veltrane {

namespace {
// U+FF00 to U+FF3F are EF BC 80-BF in UTF-8, U+FF40 to U+FF7F are EF BD 80-BF. 0xEF never
// continues a character, so a match is always a whole character, even in broken UTF-8.
constexpr unsigned char kLead = 0xEF, kFirstBlock = 0xBC, kSecondBlock = 0xBD;

// The ASCII character for the full-width one of this block and last byte, or 0.
char AsciiFor(unsigned char block, unsigned char last) {
  const unsigned code = (block == kFirstBlock ? 0xFF00u : 0xFF40u) + (last - 0x80u);
  const bool digit = code >= 0xFF10 && code <= 0xFF19;
  const bool upper = code >= 0xFF21 && code <= 0xFF3A;
  const bool lower = code >= 0xFF41 && code <= 0xFF5A;
  return digit || upper || lower ? static_cast<char>(code - 0xFF00u + 0x20u) : '\0';
}
}  // namespace

std::string HalfWidthDigitsAndLetters(const std::string& text) {
  std::string narrowed;
  narrowed.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    if (byte(i) == kLead && i + 2 < text.size() &&
        (byte(i + 1) == kFirstBlock || byte(i + 1) == kSecondBlock) &&
        (byte(i + 2) & 0xC0u) == 0x80u) {
      if (const char ascii = AsciiFor(byte(i + 1), byte(i + 2))) {
        narrowed += ascii;
        i += 2;
        continue;
      }
    }
    narrowed += text[i];
  }
  return narrowed;
}

}  // namespace veltrane
