// A press's load is asked for before the window shows that it awaits the answer: the web process
// then takes the request while the window restyles, instead of after.
#include "status/strip/web_view_holder.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace veltrane::testing {
namespace {

TEST(WebViewHolder, TellsThatItAwaitsOnlyOnceTheLoadHasBeenAskedFor) {
  WebViewHolder holder("http://127.0.0.1:9");
  std::vector<std::optional<std::string>> asked_at_each_change;
  holder.SetAwaitingListener([&](bool awaiting) {
    if (!awaiting) return;
    const char* uri = webkit_web_view_get_uri(holder.view());
    asked_at_each_change.emplace_back(uri == nullptr ? std::nullopt
                                                     : std::optional<std::string>(uri));
  });
  const std::string address = "http://127.0.0.1:9/phone/?op=call&userid=1";
  holder.LoadUri(address);
  ASSERT_EQ(asked_at_each_change.size(), 1u);
  EXPECT_EQ(asked_at_each_change[0], address);
}

}  // namespace
}  // namespace veltrane::testing
