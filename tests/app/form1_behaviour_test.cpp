// What the handlers of Form1 do to the fields and to the status strip, and where a failing
// handler ends up. What actually reaches the service is covered by the e2e tests.

#include <gtest/gtest.h>

#include "app/failure_report.hpp"
#include "app/start_up.hpp"
#include "form1_fixture.hpp"

namespace veltrane::testing {
namespace {

class Form1Handlers : public Form1Fixture {
 protected:
  // The emission is synchronous: the handler has run by the time this returns, so a test can read
  // the fields at once.
  void Click(const char* name) { g_signal_emit_by_name(Control(name), "clicked"); }
  std::string StripAddress() { return StripAddressOf(*form); }
};

TEST_F(Form1Handlers, RefreshPutsANewNumberIntoText1AndRegistersIt) {
  form->SetText("Text1", "typed by the user");
  Click("Command1");
  // The fixture pins the fraction at 0.5, which makes this number the same on every run; Text1 is
  // the prefix 1359 of Text5 followed by it.
  EXPECT_EQ(form->TextOf("Text6"), "4444472");
  EXPECT_EQ(form->TextOf("Text1"), "13594444472");
  EXPECT_EQ(StripAddress(), "http://127.0.0.1:9/phone/?op=reg&new_userid=13594444472");
}

TEST_F(Form1Handlers, RefreshTakesThePrefixFromText5AtThePress) {
  form->SetText("Text5", "86135");
  Click("Command1");
  EXPECT_EQ(form->TextOf("Text1"), "861354444472") << "twelve characters, never cut";
}

TEST_F(Form1Handlers, DialSendsTheFieldsWithTheKeysOfTheHiddenFieldsAtThePress) {
  form->SetText("Text1", "13591234567");
  form->SetText("Text4", "a&b=c");
  form->SetText("Text2", "13800138000");
  form->SetText("Text3", "02088886666");
  form->SetText("Text8", "&own=");
  Click("Command2");
  // The & and = typed into Text4 are escaped, so they cannot split the query, while Text8 goes in
  // as it stands because it brings the separator and key for the number in Text2.
  EXPECT_EQ(StripAddress(),
            "http://127.0.0.1:9/phone/?op=call&userid=13591234567&password=a%26b%3Dc"
            "&own=13800138000&target=02088886666");
  EXPECT_EQ(form->TextOf("Text4"), "a&b=c") << "no field is cleared";
}

TEST_F(Form1Handlers, QuitAsksTheProgramToEnd) {
  Click("Command3");
  EXPECT_EQ(quits, 1);
}

// Gives a NaN in place of a fraction, so that the handler of Command1 fails while it makes the
// number.
class FaultyFraction : public RandomFraction {
 public:
  void ReseedFromClock() override {}
  float Next() override { return std::numeric_limits<float>::signaling_NaN(); }
};

TEST(FailureFunnel, AFailingHandlerReachesTheReportAndSendsNothing) {
  std::vector<std::string> reports;
  InstallFailureFunnel();
  SetFailureReport([&reports](const std::string& what) { reports.push_back(what); });
  const OwnForm1 own_form(OfflineSettings(), std::make_unique<FaultyFraction>(), [] {});
  Form1& form = own_form.form();
  gtk_window_present(form.window());
  // A known value, so that finding it unchanged afterwards shows that the handler failed before it
  // wrote the field.
  form.SetText("Text1", "13590000");

  g_signal_emit_by_name(form.ControlNamed("Command1"), "clicked");

  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("浮点"), std::string::npos) << reports[0];
  // The form loads no start page by itself, so a null address means that the strip was never asked
  // to load anything.
  EXPECT_EQ(webkit_web_view_get_uri(form.status().web_view()), nullptr);
  EXPECT_EQ(form.TextOf("Text1"), "13590000");
  // The lambda refers to the local vector, so it must not stay installed once the test is over.
  SetFailureReport(ReportFailureAndExit);
}

// What the window is when it is first mapped.
struct AtMap {
  AtMap(Form1& form, GApplication* app) : form(form), app(app) {}

  // Runs inside the map signal, so it records the state at that very moment; quitting then lets
  // g_application_run return to the test.
  static void OnMap(GtkWidget*, gpointer self) {
    auto* at_map = static_cast<AtMap*>(self);
    at_map->address = StripAddressOf(at_map->form);
    at_map->loading = webkit_web_view_is_loading(at_map->form.status().web_view());
    g_application_quit(at_map->app);
  }

  Form1& form;
  GApplication* app;
  std::string address;
  bool loading = false;
};

TEST(StartUp, TheStartPageLoadBeginsBeforeRegistrationAndBeforeTheWindowIsMapped) {
  const GObjectPtr<GtkApplication> application(
      gtk_application_new("net.veltrane.Phone.StartUpTest", G_APPLICATION_NON_UNIQUE));
  GApplication* app = G_APPLICATION(application.get());
  BuildTimeSettings settings = OfflineSettings();
  // Differs from the about:blank of the offline settings, so the address checked below can only
  // come from this setting.
  settings.StartPageAddress = "http://127.0.0.1:9/announce";
  StartUp start_up(application.get(), settings, CurrentEnvironment());
  Form1& form = start_up.window();
  // The application registers in g_application_run, so an address already present here was asked
  // for while StartUp was being built.
  EXPECT_FALSE(g_application_get_is_registered(app));
  EXPECT_EQ(StripAddressOf(form), settings.StartPageAddress);

  AtMap at_map{form, app};
  // Connected before the run, since the window is mapped during it and the handler would otherwise
  // miss that.
  const SignalConnection mapped = Connect<&AtMap::OnMap>(form.window(), "map", &at_map);
  EXPECT_EQ(g_application_run(app, 0, nullptr), 0);
  EXPECT_EQ(at_map.address, settings.StartPageAddress);
  EXPECT_TRUE(at_map.loading);
}

}  // namespace
}  // namespace veltrane::testing
