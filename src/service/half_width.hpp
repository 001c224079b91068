#pragma once

#include <string>

namespace veltrane {

// The text with full-width digits and Latin letters (U+FF10-FF19, U+FF21-FF3A, U+FF41-FF5A) as
// the ASCII ones they stand for, and every other character as it was. A Chinese input method
// in full-width mode types these for the keys 0-9 and A-Z, and they look like digits to the
// user, but no service reads them as digits. Full-width punctuation stays: it is what Chinese
// text is written with.
std::string HalfWidthDigitsAndLetters(const std::string& text);

}  // namespace veltrane
