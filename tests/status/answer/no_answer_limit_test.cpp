// The strip's limit for an answer, with a real view: when a load asked for has had no answer in
// time and WebKit is no longer loading anything, the notice names the server that was asked,
// whatever the view holds then (nothing at all, or the page before). Where WebKit still loads,
// the limit stops the load and the failure says it; that is the end-to-end tests' part.
#include "status/answer/no_answer_limit.hpp"

#include <gtest/gtest.h>
#include <webkit/webkit.h>

#include <optional>
#include <string>

#include "status/notice/strip_notices.hpp"
#include "support/wait_until.hpp"

namespace veltrane::testing {
namespace {

using namespace std::chrono_literals;

// A press's address, with what must never show.
constexpr const char* kAsked =
    "http://127.0.0.1:8471/phone/?op=call&userid=13591234567&password=Xk7q2w&master=1&target=2";

struct ViewBefore {
  const char* name;
  const char* page_address;  // the page on view when the load is asked for; none if null
};
void PrintTo(const ViewBefore& row, std::ostream* out) { *out << row.name; }

class NoAnswerLimitWithNothingLoading : public ::testing::TestWithParam<ViewBefore> {
 protected:
  void SetUp() override {
    view = WEBKIT_WEB_VIEW(g_object_ref_sink(webkit_web_view_new()));
    if (const char* before = GetParam().page_address) {
      webkit_web_view_load_html(view, "<p>公告</p>", before);
      ASSERT_TRUE(WaitUntil([this] { return LoadedPage() == "公告"; }, 30s));
    }
  }
  void TearDown() override { g_object_unref(view); }

  // The text of the page on view once no load is under way, or "" while one is.
  std::string LoadedPage() {
    if (webkit_web_view_is_loading(view)) return "";
    std::optional<std::string> text;
    webkit_web_view_evaluate_javascript(
        view, "document.body ? document.body.innerText : ''", -1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* out = static_cast<std::optional<std::string>*>(data);
          g_autoptr(JSCValue) value =
              webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
          g_autofree char* string = value != nullptr ? jsc_value_to_string(value) : nullptr;
          *out = string != nullptr ? string : "";
        },
        &text);
    if (!WaitUntil([&] { return text.has_value(); }, 30s)) return "";
    return *text;
  }

  WebKitWebView* view = nullptr;
};

TEST_P(NoAnswerLimitWithNothingLoading, NamesTheServerThatWasAskedAndNothingMore) {
  StripNotices notices(view);
  NoAnswerLimit limit(view, notices, 50ms);
  limit.Start(kAsked);
  std::string shown;
  ASSERT_TRUE(WaitUntil(
      [&] {
        shown = LoadedPage();
        return shown.find("无回应") != std::string::npos;
      },
      30s))
      << "no notice; the view shows '" << shown << "'";
  EXPECT_EQ(shown, "未显示：服务器 127.0.0.1:8471 无回应。");
  EXPECT_FALSE(limit.TakeStoppedLoad()) << "no load was under way to stop";
}

INSTANTIATE_TEST_SUITE_P(
    Views, NoAnswerLimitWithNothingLoading,
    ::testing::Values(ViewBefore{"NothingEverLoaded", nullptr},
                      ViewBefore{"TheStartPageOfAnotherServer", "http://start.example:8080/"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrane::testing
