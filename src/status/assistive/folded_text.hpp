#pragma once

#include <string>

namespace veltrane {

// UTF-8 text with each run of white space made one space and none at either end, as a script's
// `text.replace(/\s+/g, ' ').trim()` makes it: every space and line break that JavaScript counts
// as white space, the ideographic space among them. Bytes that are not UTF-8 are kept as they
// are. At most `longest` characters are kept.
std::string FoldedWhiteSpace(const std::string& text, std::size_t longest);

}  // namespace veltrane
