#pragma once

// An independent reading of a request address, written apart from the code under test: splits
// the query on '&' and '=' and undoes percent-escapes.

#include <string>
#include <utility>
#include <vector>

namespace veltrane::testing {

using QueryParameters = std::vector<std::pair<std::string, std::string>>;

inline int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Returns false for a malformed escape.
inline bool PercentDecode(const std::string& text, std::string* decoded) {
  decoded->clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded->push_back(text[i]);
      continue;
    }
    if (i + 2 >= text.size()) return false;
    const int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) return false;
    decoded->push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return true;
}

// The path before '?' and the decoded parameters in the order they stand.
inline bool DecodeQuery(const std::string& address, std::string* path, QueryParameters* params) {
  const std::size_t question = address.find('?');
  if (question == std::string::npos) return false;
  *path = address.substr(0, question);
  params->clear();
  std::size_t start = question + 1;
  while (start <= address.size()) {
    std::size_t end = address.find('&', start);
    if (end == std::string::npos) end = address.size();
    const std::string pair = address.substr(start, end - start);
    const std::size_t equals = pair.find('=');
    if (equals == std::string::npos) return false;
    std::string key, value;
    if (!PercentDecode(pair.substr(0, equals), &key)) return false;
    if (!PercentDecode(pair.substr(equals + 1), &value)) return false;
    params->emplace_back(key, value);
    start = end + 1;
  }
  return true;
}

}  // namespace veltrane::testing
