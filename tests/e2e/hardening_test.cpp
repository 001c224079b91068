// The built program through faults and hostile replies: a killed web process, a service that is
// down, hangs, trickles or sends 50 MB, pages that open dialogs, windows, local files, downloads
// and permission prompts, a script that never ends, many presses, odd input, and the password's
// way to the disk.

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>

#include "program_fixture.hpp"
#include "status/memory/process_memory.hpp"
#include "status/notice/notice_pages.hpp"
#include "strip_text.hpp"
#include "support/query_decoder.hpp"

namespace veltrane::e2e {
namespace {

constexpr Rgb kMagenta{255, 0, 255};

bool IsWebProcess(pid_t pid) { return ProcessName(pid).rfind("WebKitWebProces", 0) == 0; }

class HardeningE2E : public ProgramE2E {
 protected:
  // Before SetUp starts the stand-in's threads: the client sets the process's environment.
  HardeningE2E() : at(bus.address(), display.name()) {}

  void Dial() { program->Click(kCommand2.x, kCommand2.y); }

  std::vector<pid_t> WebProcesses() {
    std::vector<pid_t> found;
    for (const pid_t pid : program->Descendants()) {
      if (IsWebProcess(pid)) found.push_back(pid);
    }
    return found;
  }

  // What the page's script reported for one question, empty if nothing arrived in time.
  std::string Reported(const std::string& what, std::chrono::milliseconds timeout = 10s) {
    standin::RecordedRequest report;
    if (!service->WaitForRequest("/report?what=" + what + "&", timeout, &report)) return "";
    return report.target.substr(report.target.find("&result=") + 8);
  }

  // A press of 拨打 still reaches the service and its reply still shows.
  void ExpectDialStillWorks() {
    service->SetPhoneBehaviour(PhoneBehaviour::kService);
    const std::size_t before = PhoneRequests().size();
    Dial();
    service->WaitForRequest("/phone/", 10s, nullptr, before);
    EXPECT_GT(PhoneRequests().size(), before) << "the press sent nothing";
    EXPECT_TRUE(StripShows(kRefused)) << "the reply is not shown";
    EXPECT_TRUE(program->Running());
  }

  // The whole tree's dirty private memory, taken once the web process is in it: a walk of
  // /proc that passes its sandbox while it is being set up misses the largest process.
  long DirtyKilobytesWithTheWebProcess() {
    long total = 0;
    EXPECT_TRUE(PollUntil(
        [&] {
          const std::vector<pid_t> tree = program->Tree();
          if (std::none_of(tree.begin(), tree.end(), IsWebProcess)) return false;
          total = PrivateDirtyKilobytes(tree);
          return true;
        },
        10s));
    return total;
  }

  // The web process gives back what pages took within seconds, not at once: waits until the
  // tree is back under the bound, and returns what it holds then.
  long DirtyKilobytesOnceUnder(long bound, std::chrono::milliseconds timeout) {
    long total = 0;
    PollUntil(
        [&] {
          total = DirtyKilobytesWithTheWebProcess();
          return total < bound;
        },
        timeout, 500ms);
    return total;
  }

  void PrintMemoryOfTheTree() {
    for (const pid_t pid : program->Tree()) {
      std::printf("  %s: %ld kB\n", ProcessName(pid).c_str(), PrivateDirtyKilobytes({pid}));
    }
  }

  // A notice in place of a reply too large, and the bound on the memory it took meanwhile;
  // returns the most the tree held. Watched from the screen while the page is laid out:
  // reading the strip's text meanwhile would ask the busy web process, and WebKit would find it
  // not answering before the bound. Then the notice of a reply too large, not one of a reply
  // that never ended: the bound holds however long the page would take to lay out.
  long ExpectTheNoticeOfAReplyTooLarge() {
    long during = 0;
    EXPECT_TRUE(PollUntil(
        [&] {
          during = std::max(during, PrivateDirtyKilobytes(program->Tree()));
          return StripPixelsOf(RgbFromHex(kNoticeBackground)) > kStripPixels / 2;
        },
        90s, 200ms))
        << "no notice in place of the page";
    std::string notice;
    EXPECT_TRUE(PollUntil(
        [&] { return (notice = StripTextOf(at, program->pid())) == "未显示：服务的回复过大。"; },
        10s))
        << notice;
    EXPECT_LT(during, 2L * kWebProcessMemoryLimitMegabytes * 1024)
        << "the bound was passed by far";
    return during;
  }

  // Puts the text on the clipboard through xclip, which serves exactly one paste, and pastes it.
  void PasteInto(Point field, const std::string& text) {
    const pid_t clipboard = std::atoi(
        RunCommand("printf '%s' '" + text + "' | DISPLAY=" + display.name() +
                   " xclip -selection clipboard -loops 1 >/dev/null 2>&1 & echo $!")
            .c_str());
    ASSERT_TRUE(PollUntil([this] { return HasClipboardOwner(display.name()); }, 10s))
        << "the clipboard never held the text";
    program->Click(field.x, field.y);
    program->Key("ctrl+v");
    ASSERT_TRUE(WaitUntilGone({clipboard}, 10s)) << "the paste was never asked for";
  }

  AccessibilityClient at;
};

TEST_F(HardeningE2E, AKilledWebProcessIsReplacedByTheNextPress) {
#if VELTRANE_PAGE_ACCESSIBLE_IN_THE_WINDOW
  ASSERT_TRUE(PollUntil([&] { return PageAccessibleIsIn(at, program->pid()); }, 30s, 100ms))
      << "the page's accessible never came into the window's";
#endif
  const std::vector<pid_t> web = WebProcesses();
  ASSERT_FALSE(web.empty());
  for (const pid_t pid : web) kill(pid, SIGKILL);
  // Pressed at once: the program may not have heard of the end yet, and the press must not go
  // down with the process.
  ExpectDialStillWorks();
  ASSERT_TRUE(WaitUntilGone(web, 10s));
  ExpectDialStillWorks();
}

TEST_F(HardeningE2E, AServiceThatIsDownShowsTheErrorPageUntilItIsBack) {
  service->Stop();
  Dial();
  EXPECT_TRUE(StripLoses(kAnnouncement)) << "the failed load left the old page up";
  EXPECT_TRUE(program->Running());

  service = std::make_unique<StandInService>();
  service->SetLog({});
  service->Start(VELTRANE_TEST_PORT);
  ExpectDialStillWorks();
}

TEST_F(HardeningE2E, AHungServiceBlocksNeitherTheWindowNorTheNextPressNorQuitting) {
  service->SetPhoneBehaviour(PhoneBehaviour::kHang);
  Dial();
  ASSERT_TRUE(service->WaitForRequest("/phone/", 10s));
  TypeInto(kText2, "123");  // the window still takes input
  ExpectDialStillWorks();
  EXPECT_NE(PhoneRequests().back().find("&master=123&"), std::string::npos);

  service->SetPhoneBehaviour(PhoneBehaviour::kHang);
  const std::size_t before = PhoneRequests().size();
  Dial();
  ASSERT_TRUE(service->WaitForRequest("/phone/", 10s, nullptr, before));
  const std::vector<pid_t> helpers = program->Descendants();
  program->Click(kCommand3.x, kCommand3.y);
  EXPECT_EQ(program->WaitForExit(5s), std::optional<int>(0));
  WaitUntilGone(helpers, 10s);
  for (const pid_t helper : helpers) EXPECT_TRUE(ProcessGone(helper)) << helper;
}

TEST_F(HardeningE2E, ATrickledReplyKeepsTheWindowAnswering) {
  service->SetPhoneBehaviour(PhoneBehaviour::kTrickle);
  Dial();
  ASSERT_TRUE(service->WaitForRequest("/phone/", 10s));
  TypeInto(kText3, "456");
  EXPECT_TRUE(StripShows(kRinging, 30s)) << "the trickled page never showed";
  ExpectDialStillWorks();
  EXPECT_NE(PhoneRequests().back().find("&target=456"), std::string::npos);
}

class HugeReplyE2E : public HardeningE2E, public ::testing::WithParamInterface<PhoneBehaviour> {};

TEST_P(HugeReplyE2E, IsRefusedInTimeAndTheWindowAnswersAndItsMemoryIsGivenBack) {
  ASSERT_TRUE(at.WaitForApplication(program->pid(), 20s)) << "the program never registered";
  ExpectDialStillWorks();
  const long before = DirtyKilobytesWithTheWebProcess();

  service->SetPhoneBehaviour(GetParam());
  Dial();
  ASSERT_TRUE(service->WaitForRequest("/phone/", 10s));
  TypeInto(kText3, "789");
  // Refused for the length it declares, or for the memory it takes while it is laid out.
  const long during = ExpectTheNoticeOfAReplyTooLarge();
  ExpectDialStillWorks();
  EXPECT_NE(PhoneRequests().back().find("&target=789"), std::string::npos);
  const long after = DirtyKilobytesOnceUnder(before + 30 * 1024, 20s);
  std::printf(
      "dirty private memory before %ld kB, at most during the 50 MB page %ld kB, after the next "
      "load %ld kB\n",
      before, during, after);
  PrintMemoryOfTheTree();
  EXPECT_LT(after, before + 30 * 1024) << "memory was not given back";
}

INSTANTIATE_TEST_SUITE_P(Sizes, HugeReplyE2E,
                         ::testing::Values(PhoneBehaviour::kHuge, PhoneBehaviour::kHugeChunked),
                         [](const auto& info) {
                           return info.param == PhoneBehaviour::kHuge ? "LengthDeclared"
                                                                      : "Chunked";
                         });

TEST_F(HardeningE2E, ScriptDialogsNeitherBlockNorOpenWindows) {
  service->SetPhoneBehaviour(PhoneBehaviour::kAlert);
  Dial();
  const std::string alert = Reported("alert", 5s);
  const std::string confirm = Reported("confirm", 5s);
  const std::string prompt = Reported("prompt", 5s);
  std::printf("alert -> '%s', confirm -> '%s', prompt -> '%s'\n", alert.c_str(), confirm.c_str(),
              prompt.c_str());
  EXPECT_EQ(confirm, "false");
  EXPECT_EQ(prompt, "null");
  EXPECT_EQ(VisibleNamedWindows(display.name()), 1);
  ExpectDialStillWorks();
}

// WebKit composites a view transition whatever the strip's settings say, and the program draws
// without GL. Up to 2.52 the strip turns view transitions off and the page runs to its end;
// 2.54 no longer lets them be turned off and ends the web process on such a page. Either way
// the earlier reply gives way, and the program and the next press go on.
TEST_F(HardeningE2E, APageThatStartsViewTransitionsLeavesTheProgramRunning) {
  ExpectDialStillWorks();
  service->SetPhoneBehaviour(PhoneBehaviour::kViewTransitions);
  Dial();
  bool ran = false;
  EXPECT_TRUE(PollUntil(
      [&] {
        ran = service->WaitForRequest("/report?what=transitions&", 0ms);
        return ran || StripPixelsOf(RgbFromHex(kNoticeBackground)) > kStripPixels / 2;
      },
      15s, 200ms))
      << "the page neither ran to its end nor gave way to a notice";
  std::printf("the page %s\n", ran ? "ran to its end" : "gave way to a notice");
  EXPECT_EQ(StripPixelsOf(kRefused), 0) << "the earlier reply is still on view";
  ExpectDialStillWorks();
}

// The next press has to get past a web process that no longer answers.
TEST_F(HardeningE2E, AReplyWhoseScriptRunsForEverLeavesTheNextPressWorking) {
  service->SetPhoneBehaviour(PhoneBehaviour::kEndlessScript);
  Dial();
  ASSERT_TRUE(StripShows(RgbFromHex(standin::kEndlessScriptColour)))
      << "the busy page was never drawn";
  ExpectDialStillWorks();
  ExpectDialStillWorks();
  EXPECT_EQ(PhoneRequests().size(), 3u) << "each press is sent once";
}

// The press that a stuck process never started is asked for again in a fresh one, seconds
// later; the watch on the memory that a reply takes goes on into the fresh process.
TEST_F(HardeningE2E, AReplyTooLargeAfterAStuckPageIsBoundedInTheFreshProcess) {
  ASSERT_TRUE(at.WaitForApplication(program->pid(), 20s)) << "the program never registered";
  service->SetPhoneBehaviour(PhoneBehaviour::kEndlessScript);
  Dial();
  ASSERT_TRUE(StripShows(RgbFromHex(standin::kEndlessScriptColour)))
      << "the busy page was never drawn";
  service->SetPhoneBehaviour(PhoneBehaviour::kHugeChunked);
  const std::size_t before = PhoneRequests().size();
  Dial();
  ASSERT_TRUE(service->WaitForRequest("/phone/", 30s, nullptr, before))
      << "the press never reached the service";
  ExpectTheNoticeOfAReplyTooLarge();
  EXPECT_EQ(PhoneRequests().size(), before + 1) << "the press is sent once";
  ExpectDialStillWorks();
}

TEST_F(HardeningE2E, NoNewWindowOpens) {
  service->SetPhoneBehaviour(PhoneBehaviour::kWindowOpen);
  Dial();
  EXPECT_EQ(Reported("open"), "true") << "window.open returned a window";
  ASSERT_FALSE(Reported("followed").empty()) << "the page did not follow its link";
  // Nothing is left to wait for once both were refused; a window that opened all the same would
  // ask for its page well within this.
  EXPECT_FALSE(service->WaitForRequest("/opened", 2s));
  EXPECT_EQ(VisibleNamedWindows(display.name()), 1);
  EXPECT_TRUE(program->Running());
}

class LocalFileE2E : public HardeningE2E {
 protected:
  void SetUp() override {
    HardeningE2E::SetUp();
    local_page = std::filesystem::path(RunDirectory()) / "local.html";
    std::ofstream(local_page) << "<body style='margin:0;background:#ff00ff;height:3000px'></body>";
  }
  void TearDown() override {
    std::filesystem::remove(local_page);
    HardeningE2E::TearDown();
  }
  std::filesystem::path local_page;
};

TEST_F(LocalFileE2E, NeitherARedirectNorAScriptShowsALocalFileOrAnotherScheme) {
  const std::string address = "file://" + local_page.string();
  for (const auto& [behaviour, argument] :
       std::vector<std::pair<PhoneBehaviour, std::string>>{
           {PhoneBehaviour::kRedirectToFile, address},
           {PhoneBehaviour::kRedirectToFile, "file:///etc/passwd"},
           {PhoneBehaviour::kScriptToFile, address},
           {PhoneBehaviour::kRedirectToData, ""}}) {
    ExpectDialStillWorks();
    service->SetPhoneBehaviour(behaviour, argument);
    Dial();
    // The press's own answer takes the earlier reply's place: a notice or the page whose script
    // was stopped. A page that was followed all the same would show at once after it.
    EXPECT_TRUE(StripLoses(kRefused)) << "the earlier reply stands for " << argument;
    EXPECT_FALSE(StripShows(kMagenta, 1s, 1)) << "followed to " << argument;
    EXPECT_TRUE(program->Running());
  }
}

TEST_F(HardeningE2E, ADownloadIsRefusedAndWritesNothing) {
  const auto started = std::chrono::system_clock::now();
  service->SetPhoneBehaviour(PhoneBehaviour::kAttachment);
  Dial();
  ASSERT_TRUE(service->WaitForRequest("/phone/", 10s));
  // The notice shows once WebKit has been told to ignore the reply: no download starts later.
  EXPECT_TRUE(StripShows(RgbFromHex(kNoticeBackground), 15s, 200)) << "no notice of the refusal";
  const char* home = std::getenv("HOME");
  const auto written =
      FilesContaining({std::string(home ? home : "/root"), "/tmp", "/var/tmp", "/dev/shm"},
                      {standin::DownloadMarker()}, started);
  EXPECT_TRUE(written.empty()) << written.front();
  EXPECT_TRUE(program->Running());
}

struct RefusalCase {
  const char* name;
  PhoneBehaviour behaviour;
  const char* argument;
  // WebKit 2.54 refuses a redirect to file: itself, as a failed load, before the strip's policy
  // hears of it; up to 2.52 the policy refuses it with its own notice.
  bool or_engine_error_page = false;
};

class RefusalE2E : public HardeningE2E, public ::testing::WithParamInterface<RefusalCase> {};

// What the strip refuses in place of a reply gives way to a notice of ours: the reply to the
// press before must not stand as this press's answer.
TEST_P(RefusalE2E, ANoticeTakesThePlaceOfTheEarlierReply) {
  ExpectDialStillWorks();
  const std::size_t before = PhoneRequests().size();
  service->SetPhoneBehaviour(GetParam().behaviour, GetParam().argument);
  Dial();
  ASSERT_TRUE(service->WaitForRequest("/phone/", 10s, nullptr, before))
      << "the press sent nothing; the program said: " << program->Output();
  if (GetParam().or_engine_error_page) {
    EXPECT_TRUE(StripLoses(kRefused)) << "neither a notice nor an error page in the strip";
  } else {
    EXPECT_TRUE(StripShows(RgbFromHex(kNoticeBackground), 15s, kStripPixels / 2))
        << "no notice in the strip";
  }
  const Screenshot shot = program->Shoot(std::string("refusal-") + GetParam().name);
  EXPECT_EQ(shot.Count(kStripLeft, kStripTop, kStripRight, kStripBottom, kRefused, 40), 0)
      << "the earlier reply is still on view";
  EXPECT_EQ(PhoneRequests().size(), before + 1) << "a press sends exactly its one request";
  EXPECT_TRUE(program->Running());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RefusalE2E,
    ::testing::Values(RefusalCase{"Download", PhoneBehaviour::kScriptDownload, ""},
                      RefusalCase{"Attachment", PhoneBehaviour::kAttachment, ""},
                      RefusalCase{"UnsupportedType", PhoneBehaviour::kUnsupportedType, ""},
                      RefusalCase{"Oversized", PhoneBehaviour::kHuge, ""},
                      RefusalCase{"BlockedScheme", PhoneBehaviour::kRedirectToFile,
                                  "file:///etc/passwd", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HardeningE2E, NoPermissionIsGranted) {
  service->SetPhoneBehaviour(PhoneBehaviour::kPermissions);
  Dial();
  // What each API gives a page whose request is denied (the page reports error names).
  for (const auto& [what, denied] : std::vector<std::pair<std::string, std::string>>{
           {"geolocation", "denied%3A1"},  // PERMISSION_DENIED
           {"media", "denied%3A"},         // an error of getUserMedia, whichever
           {"notification", "denied"}}) {
    const std::string result = Reported(what);
    std::printf("%s -> '%s'\n", what.c_str(), result.c_str());
    ASSERT_FALSE(result.empty()) << "no result arrived for " << what;
    EXPECT_EQ(result.rfind(denied, 0), 0u) << what << " gave " << result;
  }
  EXPECT_EQ(VisibleNamedWindows(display.name()), 1);
}

// After a storm of presses, one more press whose request is told apart by its fields: X input is
// taken in order, so once it arrives every press before it has been handled.
TEST_F(HardeningE2E, FiveHundredPressesLeaveTheLastReplyShownAndNoMemoryBehind) {
  service->SetPhoneBehaviour(PhoneBehaviour::kNumbered);
  Dial();
  ASSERT_TRUE(service->WaitForRequest("/phone/", 10s));
  ASSERT_TRUE(StripShows(RgbFromHex(standin::NumberedColour(1)), 10s, 5000));
  const long before = DirtyKilobytesWithTheWebProcess();

  RunCommand("DISPLAY=" + display.name() + " xdotool mousemove --window " +
             program->WaitForWindow() + " " + std::to_string(kCommand2.x) + " " +
             std::to_string(kCommand2.y) + " click --repeat 500 --delay 8 1");
  TypeInto(kText2, "7");
  Dial();
  ASSERT_TRUE(PollUntil(
      [this] {
        const auto requests = PhoneRequests();
        return !requests.empty() && requests.back().find("&master=7&") != std::string::npos;
      },
      60s));
  ASSERT_TRUE(program->Running());
  // How many of the burst's clicks become requests depends on how busy the machine is: a press
  // that supersedes a load still on its way may never reach the service. None is sent twice.
  const int last = service->PhoneRequestCount();
  EXPECT_GE(last, 3) << "the first press, at least one of the burst and the last";
  EXPECT_LE(last, 1 + 500 + 1) << "more requests than presses";
  const Rgb expected = RgbFromHex(standin::NumberedColour(last));
  EXPECT_TRUE(StripShows(expected, 10s, 5000)) << "the last of " << last << " replies is not shown";
  const long after = DirtyKilobytesOnceUnder(before + 20 * 1024, 15s);
  std::printf("%d requests; dirty private memory before %ld kB, after %ld kB\n", last, before, after);
  PrintMemoryOfTheTree();
  EXPECT_LT(after, before + 20 * 1024);
}

TEST_F(HardeningE2E, OddInputIsSentEncodedAndWhole) {
  // A right-to-left mark and Arabic; then a combining accent, an astral character and control
  // characters far over the limit. Pasted: xdotool drops characters outside the keymap.
  const std::string account = "1359\u200F\u0645";
  PasteInto(kText1, account);
  PasteInto(kText2, "e\u0301\U0001F600\x01" "34\t5" + std::string(300, '6'));
  TypeInto(kText4, "&x=1#");
  Dial();
  standin::RecordedRequest call;
  ASSERT_TRUE(service->WaitForRequest("/phone/", 10s, &call));
  std::string path;
  veltrane::testing::QueryParameters params;
  ASSERT_TRUE(veltrane::testing::DecodeQuery(call.target, &path, &params)) << call.target;
  ASSERT_EQ(params.size(), 5u) << call.target;
  EXPECT_EQ(params[0], (std::pair<std::string, std::string>{"op", "call"}));
  EXPECT_EQ(params[1], (std::pair<std::string, std::string>{"userid", account}));
  EXPECT_EQ(params[2], (std::pair<std::string, std::string>{"password", "&x=1#"}));
  EXPECT_EQ(params[3].first, "master");
  EXPECT_EQ(g_utf8_strlen(params[3].second.c_str(), -1), 13) << params[3].second;
  EXPECT_EQ(params[3].second.rfind("e\u0301\U0001F600", 0), 0u) << "a pasted character was lost";
  EXPECT_EQ(params[4].first, "target");
  EXPECT_TRUE(program->Running());
}

class FreshHomeE2E : public HardeningE2E {
 protected:
  void SetUp() override {
    root = std::filesystem::path(RunDirectory()) / "fresh-home";
    for (const char* dir : {"home", "config", "cache", "data", "state", "runtime"}) {
      std::filesystem::create_directories(root / dir);
    }
    chmod((root / "runtime").c_str(), 0700);
    started = std::chrono::system_clock::now();
    StartWith(Announcement::kWelcomeLine, VELTRANE_UNDER_TEST,
              {{"HOME", (root / "home").string()},
               {"XDG_CONFIG_HOME", (root / "config").string()},
               {"XDG_CACHE_HOME", (root / "cache").string()},
               {"XDG_DATA_HOME", (root / "data").string()},
               {"XDG_STATE_HOME", (root / "state").string()},
               {"XDG_RUNTIME_DIR", (root / "runtime").string()}});
  }
  void TearDown() override {
    HardeningE2E::TearDown();
    std::filesystem::remove_all(root);
  }
  std::filesystem::path root;
  std::chrono::system_clock::time_point started;
};

// Drawn afresh in each run, so that the scan finds no other run's build or log: "1359" and seven
// digits, and two letters, a digit, "#" and two letters (the "#" goes out encoded).
std::string RandomFrom(const std::string& alphabet, int count) {
  static std::mt19937 random(std::random_device{}());
  std::string text;
  for (int i = 0; i < count; ++i) text += alphabet[random() % alphabet.size()];
  return text;
}

TEST_F(FreshHomeE2E, ThePasswordNeverReachesTheDiskOrTheOutput) {
  const std::string letters = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghjkmnpqrstuvwxyz";
  const std::string account = "1359" + RandomFrom("0123456789", 7);
  const std::string password_head = RandomFrom(letters, 2) + RandomFrom("0123456789", 1);
  const std::string password_tail = RandomFrom(letters, 2);
  const std::string password = password_head + "#" + password_tail;
  service->AddAccount(account, password);
  program->Click(kCommand1.x, kCommand1.y);
  ASSERT_TRUE(service->WaitForRequest("/phone/?op=reg", 10s));
  program->Click(kText1.x, kText1.y);
  program->Key("ctrl+a BackSpace");
  program->Type(account);
  TypeInto(kText4, password);
  TypeInto(kText2, "13800138000");
  TypeInto(kText3, "02088886666");
  Dial();
  ASSERT_TRUE(StripShows(kRinging));
  const std::size_t calls = PhoneRequests().size();
  Dial();
  ASSERT_TRUE(service->WaitForRequest("/phone/", 10s, nullptr, calls));
  const std::vector<pid_t> helpers = program->Descendants();
  program->Click(kCommand3.x, kCommand3.y);
  ASSERT_EQ(program->WaitForExit(10s), std::optional<int>(0));
  ASSERT_TRUE(WaitUntilGone(helpers, 10s)) << "a helper outlived the program";

  const std::vector<std::string> secrets{password, password_head + "%23" + password_tail,
                                         "userid=" + account + "&password"};
  const auto files = FilesContaining({root.string(), "/tmp", "/var/tmp", "/dev/shm"}, secrets,
                                     started);
  EXPECT_TRUE(files.empty()) << files.size() << " files hold the password, first "
                             << files.front();
  const std::string output = program->Output();
  for (const auto& secret : secrets) {
    EXPECT_EQ(output.find(secret), std::string::npos) << "the program printed a secret";
  }
}

}  // namespace
}  // namespace veltrane::e2e
