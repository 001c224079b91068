#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltrane {

// How a reply whose server named no encoding is read. Services of this kind often send GB2312
// or GBK with no label, as the browsers of a Chinese desktop read them; GB18030 reads both. A
// reply that is valid UTF-8 is read as UTF-8, as the best browsers' detectors read it.
inline constexpr const char* kUnlabelledReading = "GB18030";

// Whether the reply names its encoding: a charset in its Content-Type, a byte-order mark, or a
// charset in its markup where a browser looks for one (its first 1024 bytes).
bool IsLabelled(std::string_view content_type, std::string_view body);

// Whether the bytes are UTF-8 throughout: no overlong forms, surrogates or cut sequences.
bool IsUtf8(std::string_view bytes);

// The encoding that a reply the view has read as kUnlabelledReading must be shown in again, if
// any: "UTF-8" for an unlabelled reply that is UTF-8 and not plain ASCII, which reads the same
// either way.
std::optional<std::string> EncodingToShowAgainIn(std::string_view content_type,
                                                 std::string_view body);

}  // namespace veltrane
