// The start-up sequence and the window's handlers, driven through a recording platform.
#include "app/app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/window_features.h"
#include "fake_platform.h"
#include "location/drive.h"
#include "location/embedded_drive.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using platform::Error;

// Runs the whole start-up against a platform that only records, then plays the web view by calling
// the handlers the window description was given. Each test sets up the fake or the config first,
// calls run() once or more, and then compares exit status, stderr text, window fields and the call
// log. The handlers are called after run_app has returned, so the platform and the config are
// fixture members that outlive it. Tests that look at one handler's effect clear the log first,
// because start-up writes to the same log.
class AppTest : public ::testing::Test {
 protected:
  // The process id keeps test processes running side by side out of each other's folders. Clearing
  // the folder first removes what a crashed run with the same id may have left. Neither root nor
  // "share" is created here, so start-up has to make the whole chain itself.
  void SetUp() override {
    root = fs::temp_directory_path() / ("qv-app-test-" + std::to_string(::getpid()));
    fs::remove_all(root);
    p.data_root = root / "share";
  }
  // Runs after a failed ASSERT as well, so an aborted test leaves no folder behind.
  void TearDown() override { fs::remove_all(root); }

  int run() { return run(p); }
  // Tests with a second platform pass it in but share the config and `diagnostics`, which each run
  // overwrites. The capture must begin before run_app and be collected before the next run, since
  // GoogleTest allows only one stderr capture at a time.
  int run(FakePlatform& platform) {
    ::testing::internal::CaptureStderr();
    const int status = run_app(platform, config);
    diagnostics = ::testing::internal::GetCapturedStderr();
    return status;
  }

  fs::path root;
  FakePlatform p;
  // Built anew for every test, so a test may change it before run() without affecting another.
  Config config = build_config();
  std::string diagnostics;
};

TEST_F(AppTest, DescribesTheMainWindowAndCreatesTheDataFolder) {
  // Values of their own, so that the window shows where each comes from.
  config.user_agent = "Testagent/1.0";
  config.app_id = "app.quarvel.probe";
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(diagnostics, "");
  ASSERT_TRUE(p.window);
  const auto& w = *p.window;
  EXPECT_EQ(w.title, "Quarvel");
  EXPECT_EQ(std::pair(w.width, w.height), std::pair(1280, 800));
  EXPECT_EQ(std::pair(w.min_width, w.min_height), std::pair(900, 600));
  EXPECT_EQ(w.user_agent, "Testagent/1.0");
  EXPECT_TRUE(w.autoplay_without_gesture);
  EXPECT_EQ(w.start_address, "quarvel://localhost/index.html");
  EXPECT_EQ(w.asset_scheme, "quarvel");
  // The folder is the platform's data root plus the app id, so changing the id moves the data.
  EXPECT_EQ(w.data_dir, p.data_root / "app.quarvel.probe");
  EXPECT_TRUE(fs::is_directory(w.data_dir));
  EXPECT_NE(w.start_script.find("addEventListener('click'"), std::string::npos);
  EXPECT_EQ(w.message_channels, (std::vector<std::string>{"qvFahrt", "qvFrage", "qvOpen"}));
  EXPECT_NE(w.start_script.find("qvOpen"), std::string::npos);
  EXPECT_NE(w.start_script.find("messageHandlers.qvFrage"), std::string::npos);
  EXPECT_EQ(p.background.size(), 1u);  // the update check, handed off and not awaited
  EXPECT_EQ(p.calls_to("claim"), (std::vector<std::string>{w.data_dir.string()}));
  EXPECT_TRUE(w.on_page_event && w.on_key && w.on_wheel);
}

TEST_F(AppTest, ASecondStartOnTheSameDataFolderShowsTheFirstWindowAndEndsWith0) {
  p.folder_free = false;
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(diagnostics, "");
  EXPECT_FALSE(p.window);
  EXPECT_EQ(p.setup_result, false);  // the loop ends at once, no window stays
  EXPECT_TRUE(p.background.empty());

  // The owner brings its window to the front when a later start knocks.
  FakePlatform owner;
  // The same data root and the same app id lead to the same folder; only this fake's answer to the
  // claim differs.
  owner.data_root = p.data_root;
  ASSERT_EQ(run_app(owner, build_config()), 0);
  ASSERT_TRUE(owner.on_second_start);
  owner.on_second_start();
  // The log is not cleared after start-up, so the count of one also shows that starting up does
  // not present the window by itself.
  EXPECT_EQ(std::ranges::count(owner.calls, "present window"), 1);
}

TEST_F(AppTest, HandlersKeepTheWindowOnTheFrontEnd) {
  // ASSERT rather than EXPECT, because the next line dereferences the window, which a failed start
  // may not have created.
  ASSERT_EQ(run(), 0);
  const auto& w = *p.window;

  // True lets the window load the address. False cancels the load, and then some addresses are
  // handed to the system's browser instead.
  EXPECT_TRUE(w.on_navigation("quarvel://localhost/index.html"));
  EXPECT_TRUE(w.on_navigation("about:blank"));
  EXPECT_TRUE(p.calls_to("open").empty());

  EXPECT_FALSE(w.on_navigation("https://example.com/x"));
  EXPECT_FALSE(w.on_navigation("mailto:a@example.com"));
  // Only the exact "about:blank" passes; with a fragment it is already refused.
  EXPECT_FALSE(w.on_navigation("about:blank#x"));       // cancelled, nothing opens
  EXPECT_FALSE(w.on_navigation("file:///etc/passwd"));  // cancelled, nothing opens
  // The front end's origin appears inside this text, but the scheme is blob, so it does not count
  // as the front end.
  EXPECT_FALSE(w.on_navigation("blob:quarvel://localhost/1"));
  // Under the asset host name any loopback listener answers: its pages are not the front end's.
  EXPECT_FALSE(w.on_navigation("http://quarvel.localhost:4711/index.html"));
  EXPECT_FALSE(w.on_navigation("quarvel://localhost:8080/index.html"));  // another origin, nothing opens
  // Comparing the full list, in order, also proves that the cancelled addresses without an entry
  // here opened nothing.
  EXPECT_EQ(p.calls_to("open"), (std::vector<std::string>{"https://example.com/x", "mailto:a@example.com",
                                                          "http://quarvel.localhost:4711/index.html"}));

  // New windows are never created; even internal addresses go to the system's browser.
  p.calls.clear();
  w.on_new_window("http://quarvel.localhost/index.html");
  w.on_new_window("geo:52.5,13.4");
  w.on_new_window("javascript:alert(1)");
  EXPECT_EQ(p.calls_to("open"), (std::vector<std::string>{"http://quarvel.localhost/index.html", "geo:52.5,13.4"}));

  // Messages are taken only from pages of the front end.
  p.calls.clear();
  // Arguments are channel, sending page, message. The four calls vary one thing at a time: a good
  // link, a refused scheme, a foreign page, and a good link on a channel that does not open links.
  w.on_message("qvOpen", "quarvel://localhost/index.html", "https://example.com/datenschutz");
  w.on_message("qvOpen", "quarvel://localhost/index.html", "file:///etc/passwd");
  w.on_message("qvOpen", "https://evil.example/", "https://example.com/phish");
  w.on_message("qvFahrt", "quarvel://localhost/index.html", "https://example.com/not-for-this-channel");
  EXPECT_EQ(p.calls_to("open"), (std::vector<std::string>{"https://example.com/datenschutz"}));

  const auto answer = w.on_asset_request("quarvel://localhost/app.js");
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.content_type, "text/javascript");
}

TEST_F(AppTest, EveryChannelHearsOnlyTheFrontEndsOwnOrigin) {
  ASSERT_EQ(run(), 0);
  const auto& w = *p.window;
  w.on_page_event(platform::PageEvent::replaced, "quarvel://localhost/index.html");
  w.on_page_event(platform::PageEvent::loaded, "quarvel://localhost/index.html");
  // Drops what start-up and the two page events logged, so that the exact comparisons below see
  // only the messages' effects.
  p.calls.clear();

  // What each channel does for the front end, and the log line that shows it.
  const struct {
    const char* channel;
    const char* message;
    std::string done;
  } channels[] = {
      {"qvOpen", "https://example.com/weiter", "open https://example.com/weiter"},
      {"qvFahrt", "start", "keep awake: " + std::string(WindowFeatures::kAwakeReason)},
      {"qvFrage", R"({"id":1,"name":"speichern","daten":{"titel":"Fremd"}})", "file dialog to save Fremd"},
  };
  // Near misses of the front end's address: wrong scheme, added port, loopback by number, a host
  // that merely begins with "localhost", and pages without a usable origin.
  const char* const strangers[] = {
      "http://quarvel.localhost:4711/index.html",
      "https://quarvel.localhost/index.html",
      "http://127.0.0.1:4711/",
      "quarvel://localhost:8080/index.html",
      "quarvel://localhost.evil/index.html",
      "about:blank",
      "",
  };
  for (const auto& c : channels) {
    for (const char* page : strangers) w.on_message(c.channel, page, c.message);
    EXPECT_EQ(p.calls, std::vector<std::string>{}) << c.channel;
    // The same message now comes from the front end and must leave exactly one line. Without this
    // counterpart, the silence above could just mean that the message never does anything.
    w.on_message(c.channel, "quarvel://localhost/index.html", c.message);
    EXPECT_EQ(p.calls, std::vector<std::string>{c.done}) << c.channel;
    p.calls.clear();
  }
}

TEST_F(AppTest, ThePagesRequestsReachTheShellsTableOnlyFromTheFrontEnd) {
  ASSERT_EQ(run(), 0);
  const auto& w = *p.window;
  w.on_page_event(platform::PageEvent::replaced, "quarvel://localhost/index.html");
  w.on_page_event(platform::PageEvent::loaded, "quarvel://localhost/index.html");
  p.calls.clear();

  w.on_message("qvFrage", "https://evil.example/", R"({"id":1,"name":"speichern"})");
  w.on_message("qvFrage", "quarvel://localhost/index.html",
               R"({"id":2,"name":"speichern","daten":{"titel":"Track speichern"}})");
  // One dialog and no script yet: the foreign request is dropped without an answer, and the valid
  // one stays pending until the user chooses.
  EXPECT_EQ(p.calls, (std::vector<std::string>{"file dialog to save Track speichern"}));
  // No chosen path stands for a cancelled dialog. The reply goes out only now and carries id 2, so
  // the page can match it to its request.
  p.choose(std::nullopt);
  EXPECT_EQ(p.calls_to("script"),
            (std::vector<std::string>{R"(window.qvSchale?.antwort(2, {"ergebnis":{"abgebrochen":true}});)"}));

  // The free space is that of the data folder's file system.
  p.calls.clear();
  w.on_message("qvFrage", "quarvel://localhost/index.html", R"({"id":3,"name":"platz"})");
  const auto scripts = p.calls_to("script");
  ASSERT_EQ(scripts.size(), 1u);
  // Compares the capacity, which stays put between the two readings, while the free space can
  // change at any moment.
  EXPECT_NE(scripts[0].find(R"("gesamt":)" + std::to_string(fs::space(w.data_dir).capacity)), std::string::npos)
      << scripts[0];
}

TEST_F(AppTest, PositionOnlyForTheFrontEndAndFromTheBuiltInDriveWhenThereIsOne) {
  ASSERT_EQ(run(), 0);
  const auto& w = *p.window;
  ASSERT_TRUE(w.on_position_request);
  EXPECT_TRUE(w.on_position_request("quarvel://localhost/index.html"));
  EXPECT_FALSE(w.on_position_request("https://evil.example/"));
  EXPECT_FALSE(w.on_position_request("about:blank"));

  // A build may carry no drive; the test then checks only that no position source is set, and
  // ends.
  if (embedded_drive().empty()) {
    EXPECT_FALSE(w.position_source) << "without a drive the system's location service answers";
    return;
  }
  ASSERT_TRUE(w.position_source);
  const auto drive = Drive::from_json(embedded_drive());
  ASSERT_TRUE(drive);
  // Just after the start the car is near the start town, on its way.
  const auto start = drive->at(0).at;
  const platform::PositionFix fix = w.position_source();
  // Some time passes between start and query, so a distance is allowed instead of equality. At 50
  // km/h, about 14 m/s, 500 m leaves roughly 36 seconds.
  EXPECT_LT(distance_m({fix.latitude, fix.longitude}, start), 500);
  EXPECT_GT(fix.speed, 0);
  EXPECT_GT(fix.accuracy, 0);
  EXPECT_GE(fix.heading, 0);
  // The range is half open: a full turn has to come back as 0, not 360.
  EXPECT_LT(fix.heading, 360);
}

TEST_F(AppTest, EventLoopThatCannotStartEndsWith101) {
  // This failure has its own message, unlike errors during setup, which begin with "Failed to
  // setup app:"; both end with 101.
  p.run_error = Error{Error::Kind::failed, "cannot open the display"};
  EXPECT_EQ(run(), 101);
  EXPECT_EQ(diagnostics, "Quarvel konnte nicht starten: cannot open the display\n");
}

TEST_F(AppTest, WindowThatCannotBeCreatedFailsSetup) {
  p.window_error = Error{Error::Kind::failed, "no web view"};
  EXPECT_EQ(run(), 101);
  EXPECT_EQ(p.setup_result, false);  // the platform closes every window
  EXPECT_EQ(diagnostics, "Failed to setup app: no web view\n");
  // An ordinary window error is reported on stderr alone; the dialog is kept for the missing
  // runtime.
  EXPECT_TRUE(p.dialogs.empty());
  EXPECT_TRUE(p.background.empty());  // no update check without a window
}

TEST_F(AppTest, TheDataFolderIsMadePrivateThenClaimedBeforeTheWindowOpens) {
  EXPECT_EQ(run(), 0);
  const std::string folder = (p.data_root / config.app_id).string();
  const auto calls = p.take_calls();
  const std::vector<std::string> order = {"private " + folder, "claim " + folder, "create window"};
  auto at = calls.begin();
  for (const auto& call : order) {
    // Each search resumes where the last call was found, so other calls may lie between but none
    // of the three may come early. With claim logged before private, private is found at the
    // second entry, the search for claim starts there, reaches the end and fails.
    at = std::find(at, calls.end(), call);
    ASSERT_NE(at, calls.end()) << call << " missing or out of order";
  }
}

// A folder that stays open to others, or whose lock cannot be had (nor its owner reached), is no
// place for a window: the start fails and says why.
TEST_F(AppTest, AFolderThatCannotBeMadePrivateOrClaimedFailsWithoutWindow) {
  // Each case sets exactly one of the two refusals; `reason` is the text expected after the common
  // prefix on stderr.
  struct Case {
    std::optional<std::string> private_refused, claim_refused;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"cannot make the data folder private: Operation not permitted", std::nullopt,
       "cannot make the data folder private: Operation not permitted"},
      {std::nullopt, "cannot lock the data folder: cannot open instance.lock: Is a directory",
       "cannot lock the data folder: cannot open instance.lock: Is a directory"},
      {std::nullopt, "another process owns the data folder but cannot be reached",
       "another process owns the data folder but cannot be reached"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    // A fresh fake per case keeps refusals and logged calls from carrying over, though all cases
    // share the folder on disk.
    FakePlatform fake;
    fake.data_root = root / "share";
    fake.private_refused = c.private_refused;
    fake.claim_refused = c.claim_refused;
    EXPECT_EQ(run(fake), 101);
    EXPECT_EQ(diagnostics, "Failed to setup app: " + c.reason + "\n");
    EXPECT_FALSE(fake.window);
    EXPECT_EQ(fake.setup_result, false);
    EXPECT_TRUE(fake.background.empty());
    // The claim must be missing exactly when making the folder private was refused: true for the
    // first case, false for the other two, where the refused claim still appears in the log.
    EXPECT_EQ(fake.calls_to("claim").empty(), c.private_refused.has_value());
  }
}

TEST_F(AppTest, MissingRuntimeShowsTheDialogOnceThenFails) {
  p.window_error = Error{Error::Kind::web_view_runtime_missing, "could not find the web view runtime"};
  EXPECT_EQ(run(), 101);
  EXPECT_EQ(diagnostics, "Failed to setup app: could not find the web view runtime\n");
  // Stops the test here if there is no dialog, since the next line takes the first one.
  ASSERT_EQ(p.dialogs.size(), 1u);
  const auto& d = p.dialogs[0];
  EXPECT_EQ(d.title, "Error");
  EXPECT_EQ(d.text, "Could not find the Test Runtime.");
  EXPECT_EQ(d.link_address, "https://runtime.example/get");
  EXPECT_NE(d.details.find(d.link_text), std::string::npos);
  EXPECT_TRUE(
      d.details.ends_with("You may have it installed on another user account, but it is not available for this one."));
}

TEST_F(AppTest, DataFolderThatCannotBeMadeFailsSetupWithoutWindow) {
  // An ofstream creates no directories, so without this line the blocking file would not exist and
  // the start would succeed.
  fs::create_directories(root);
  // The temporary stream closes at the end of the statement, so the file is in place before run().
  // A regular file in the path makes creating a folder below it fail.
  std::ofstream(root / "share") << "a file where the folder should be";
  EXPECT_EQ(run(), 101);
  EXPECT_FALSE(p.window);
  // Only the beginning is compared, because the system's own error text may follow and differs
  // between platforms.
  EXPECT_TRUE(diagnostics.starts_with("Failed to setup app: cannot create the data folder")) << diagnostics;
}

}  // namespace
}  // namespace qv
