// Screenshots, keeping awake during a trip and page zoom, driven through a fake platform.
#include "app/window_features.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/shortcuts.h"
#include "fake_platform.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using platform::KeyPress;
using platform::Modifiers;
using platform::PageEvent;

// Named modifier sets keep the tables below short. A field left out of a designated initializer
// takes its default, so a set such as kCtrl depends on the other modifiers being off by default.
constexpr Modifiers kNone{}, kCtrl{.control = true}, kCtrlShift{.control = true, .shift = true}, kShift{.shift = true},
    kAlt{.alt = true}, kCtrlAlt{.control = true, .alt = true};

// Each row pairs a key press with the shortcut it must give. The second half matters as much as
// the first: a combination that gives none, such as Ctrl+S without Shift, has to stay with the
// page, so a looser match on modifiers would break those rows.
TEST(Shortcuts, KeysTheShellTakes) {
  const struct {
    const char* key;
    Modifiers modifiers;
    Shortcut expected;
  } cases[] = {
      {"s", kCtrlShift, Shortcut::screenshot},
      {"print", kNone, Shortcut::screenshot},
      {"print", kShift, Shortcut::screenshot},
      {"plus", kCtrl, Shortcut::zoom_in},
      {"plus", kCtrlShift, Shortcut::zoom_in},  // plus is a shifted key on many layouts
      {"equal", kCtrl, Shortcut::zoom_in},
      {"kp_add", kCtrl, Shortcut::zoom_in},
      {"minus", kCtrl, Shortcut::zoom_out},
      {"kp_subtract", kCtrl, Shortcut::zoom_out},
      {"0", kCtrl, Shortcut::zoom_reset},
      {"kp_0", kCtrl, Shortcut::zoom_reset},
      // The page's own keys.
      {"s", kCtrl, Shortcut::none},
      {"s", kShift, Shortcut::none},
      {"s", kNone, Shortcut::none},
      {"s", kCtrlAlt, Shortcut::none},
      {"print", kAlt, Shortcut::none},
      {"print", kCtrl, Shortcut::none},
      {"plus", kNone, Shortcut::none},
      {"plus", kCtrlAlt, Shortcut::none},
      {"minus", kNone, Shortcut::none},
      {"0", kNone, Shortcut::none},
      {"0", kCtrlShift, Shortcut::none},
      {"c", kCtrl, Shortcut::none},
      {"", kCtrl, Shortcut::none},
  };
  // The rows have no names, so the failure text prints the key and its modifiers to identify the
  // one that failed.
  for (const auto& c : cases)
    EXPECT_EQ(shortcut_for(KeyPress{c.key, c.modifiers}), c.expected)
        << c.key << " ctrl=" << c.modifiers.control << " shift=" << c.modifiers.shift << " alt=" << c.modifiers.alt;
}

// The sign of the movement picks the direction, negative for in and positive for out, and its size
// does not count: -1 and -3 both give a single zoom_in. Zero movement gives none even with Ctrl
// held. Unlike the plus key, the wheel does not tolerate an extra Shift.
TEST(Shortcuts, WheelZoomsOnlyWithCtrl) {
  EXPECT_EQ(wheel_shortcut(-1, kCtrl), Shortcut::zoom_in);
  EXPECT_EQ(wheel_shortcut(-3, kCtrl), Shortcut::zoom_in);
  EXPECT_EQ(wheel_shortcut(1, kCtrl), Shortcut::zoom_out);
  EXPECT_EQ(wheel_shortcut(1, kNone), Shortcut::none);
  EXPECT_EQ(wheel_shortcut(1, kCtrlShift), Shortcut::none);
  EXPECT_EQ(wheel_shortcut(1, kCtrlAlt), Shortcut::none);
  EXPECT_EQ(wheel_shortcut(0, kCtrl), Shortcut::none);
}

TEST(Shortcuts, ZoomStepsFrom50To200Percent) {
  std::vector<double> up, down;
  // The assignment inside push_back feeds each result into the next step. Five steps reach the
  // limit from 1.0 in either direction, so the sixth and seventh entries show that further steps
  // stay there.
  for (double z = 1.0; up.size() < 7;) up.push_back(z = next_zoom(z, Shortcut::zoom_in));
  for (double z = 1.0; down.size() < 7;) down.push_back(z = next_zoom(z, Shortcut::zoom_out));
  // The doubles are compared exactly, so next_zoom has to return the same values as these
  // literals. A level built up by repeated arithmetic could differ by a rounding error and fail
  // here.
  EXPECT_EQ(up, (std::vector<double>{1.1, 1.25, 1.5, 1.75, 2.0, 2.0, 2.0}));
  EXPECT_EQ(down, (std::vector<double>{0.9, 0.8, 0.75, 0.67, 0.5, 0.5, 0.5}));
  EXPECT_EQ(next_zoom(1.75, Shortcut::zoom_reset), 1.0);
  EXPECT_EQ(next_zoom(0.5, Shortcut::zoom_reset), 1.0);
  EXPECT_EQ(next_zoom(1.3, Shortcut::zoom_in), 1.5);  // a level between steps goes to the next one
  EXPECT_EQ(next_zoom(1.3, Shortcut::zoom_out), 1.25);
}

// Number 1 stands for the plain name, so the first suffix ever seen is (2). The suffix goes before
// the extension, or at the end when the name has no dot, as with "ohne".
TEST(ScreenshotNames, FreeNameChoices) {
  const struct {
    const char* name;
    int n;
    const char* expected;
  } cases[] = {
      {"Quarvel 2026-12-13 14-03-07.png", 1, "Quarvel 2026-12-13 14-03-07.png"},
      {"Quarvel 2026-12-13 14-03-07.png", 2, "Quarvel 2026-12-13 14-03-07 (2).png"},
      {"Quarvel 2026-12-13 14-03-07.png", 10, "Quarvel 2026-12-13 14-03-07 (10).png"},
      {"a.b.png", 3, "a.b (3).png"},  // only the last dot begins the extension
      {"ohne", 2, "ohne (2)"},
  };
  for (const auto& c : cases) EXPECT_EQ(numbered_file_name(c.name, c.n), c.expected) << c.name << " " << c.n;
}

TEST(Shortcuts, ScreenshotFileName) {
  std::tm t{};
  // std::tm counts years from 1900 and months from 0, so 11 is December. The second case uses
  // small values to show that months, days and times are padded to two digits.
  t.tm_year = 2026 - 1900, t.tm_mon = 11, t.tm_mday = 13, t.tm_hour = 14, t.tm_min = 3, t.tm_sec = 7;
  EXPECT_EQ(screenshot_file_name(t), "Quarvel 2026-12-13 14-03-07.png");
  t.tm_mon = 0, t.tm_mday = 1, t.tm_hour = 0, t.tm_min = 0, t.tm_sec = 0;
  EXPECT_EQ(screenshot_file_name(t), "Quarvel 2026-01-01 00-00-00.png");
}

constexpr const char* kApp = "quarvel://localhost/index.html";
constexpr const char* kForeign = "https://evil.example/";

// Drives a WindowFeatures through the fake platform, with a temporary folder and a fixed clock.
// Member order matters: features is built from p and its clock reads now, so it is declared last,
// which makes it the last constructed and the first destroyed.
class FeaturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folders.
    // Leftovers from an earlier process with the same id are removed before the folder is created.
    root = fs::temp_directory_path() / ("qv-features-test-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    // This folder is only named, not created. The first screenshot therefore has to work without
    // it, and the failure test can put a plain file at the same path.
    p.pictures = root / "Bilder";
    // Every test starts with the app's own page loaded. Neither event leads to a platform call,
    // since the first row of the trip table expects an empty list.
    features->page_event(PageEvent::replaced, kApp);
    features->page_event(PageEvent::loaded, kApp);
  }
  void TearDown() override { fs::remove_all(root); }

  std::vector<std::string> take_calls() { return p.take_calls(); }
  // Returns bare file names, or an empty list while the folder does not exist. Directory iteration
  // has no defined order, so the names are sorted to make comparisons stable.
  std::vector<fs::path> pictures() const {
    std::vector<fs::path> files;
    if (fs::exists(p.pictures / "Quarvel"))
      for (const auto& f : fs::directory_iterator(p.pictures / "Quarvel")) files.push_back(f.path().filename());
    std::sort(files.begin(), files.end());
    return files;
  }

  fs::path root;
  FakePlatform p;
  std::tm now = [] {
    std::tm t{};
    t.tm_year = 2026 - 1900, t.tm_mon = 11, t.tm_mday = 13, t.tm_hour = 14, t.tm_min = 3, t.tm_sec = 7;
    return t;
  }();
  // The clock captures this and reads now at each call, so a screenshot's file name follows the
  // current value of that field.
  std::shared_ptr<WindowFeatures> features = std::make_shared<WindowFeatures>(p, [this] { return now; });
};

// The rows are one continuous story on a single object, so each starts from the state the previous
// one left and their order must be kept. take_calls empties the record, so a row sees only the
// calls it caused itself.
TEST_F(FeaturesTest, ATripHoldsTheComputerAwakeForExactlyItsDuration) {
  const std::string hold = "keep awake: Navigation läuft", release = "allow sleep";
  const struct {
    std::string step;
    std::function<void()> act;
    std::vector<std::string> expected;
  } table[] = {
      {"stop without a start", [&] { features->trip_message(kApp, "stop"); }, {}},
      {"start", [&] { features->trip_message(kApp, "start"); }, {hold}},
      {"start again: still one hold", [&] { features->trip_message(kApp, "start"); }, {}},
      {"stop", [&] { features->trip_message(kApp, "stop"); }, {release}},
      {"stop again", [&] { features->trip_message(kApp, "stop"); }, {}},
      {"a foreign page's start", [&] { features->trip_message(kForeign, "start"); }, {}},
      {"start, then the foreign page's stop",
       [&] {
         features->trip_message(kApp, "start");
         // The foreign stop is ignored, so the hold outlives this row. The reload row further down
         // depends on that: it expects the release of this very hold.
         features->trip_message(kForeign, "stop");
       },
       {hold}},
      {"a message that is neither", [&] { features->trip_message(kApp, "Start"); }, {}},
      {"reload during the trip", [&] { features->page_event(PageEvent::replaced, kApp); }, {release}},
      {"the reloaded page loads", [&] { features->page_event(PageEvent::loaded, kApp); }, {}},
      {"start, then the web process ends",
       [&] {
         features->trip_message(kApp, "start");
         features->page_event(PageEvent::web_process_ended, kApp);
       },
       {hold, release}},
      {"start, then navigation away",
       [&] {
         // The previous row ended the web process, so the app's page is reported as loaded again
         // before the new trip begins.
         features->page_event(PageEvent::loaded, kApp);
         features->trip_message(kApp, "start");
         features->page_event(PageEvent::replaced, kForeign);
       },
       {hold, release}},
      {"start, then the window closes",
       [&] {
         features->page_event(PageEvent::loaded, kApp);
         features->trip_message(kApp, "start");
         features->page_event(PageEvent::closed, kApp);
       },
       {hold, release}},
      {"the window closes without a trip", [&] { features->page_event(PageEvent::closed, kApp); }, {}},
  };
  for (const auto& row : table) {
    row.act();
    EXPECT_EQ(take_calls(), row.expected) << row.step;
  }
}

// A refused request leaves no hold behind. The second start therefore asks again, where a granted
// one would stay silent, and the stop has nothing to release.
TEST_F(FeaturesTest, ADesktopThatCannotKeepAwakeIsAskedAgainAtTheNextStartAndNeverReleased) {
  p.can_keep_awake = false;
  features->trip_message(kApp, "start");
  features->trip_message(kApp, "start");
  features->trip_message(kApp, "stop");
  EXPECT_EQ(take_calls(), (std::vector<std::string>{"keep awake: Navigation läuft", "keep awake: Navigation läuft"}));
}

TEST_F(FeaturesTest, ScreenshotIsSavedThenThePageHearsOfIt) {
  // The key press only requests the picture. Saving and telling the page happen once
  // deliver_snapshot hands over the result, which is why the calls are checked in two stages.
  EXPECT_TRUE(features->key({"s", kCtrlShift}));
  EXPECT_EQ(take_calls(), (std::vector<std::string>{"snapshot"}));
  EXPECT_TRUE(pictures().empty()) << "nothing is written before the picture arrives";
  p.deliver_snapshot();
  EXPECT_EQ(take_calls(), (std::vector<std::string>{"save picture Quarvel", "event qv-screenshot"}));
  ASSERT_EQ(pictures(), (std::vector<fs::path>{"Quarvel 2026-12-13 14-03-07.png"}));
  std::ifstream in(p.pictures / "Quarvel" / "Quarvel 2026-12-13 14-03-07.png", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), *p.picture);

  // A second picture in the same second keeps the first.
  EXPECT_TRUE(features->key({"print", kNone}));
  p.deliver_snapshot();
  // The numbered name sorts first because a space comes before a dot in character order.
  EXPECT_EQ(pictures(),
            (std::vector<fs::path>{"Quarvel 2026-12-13 14-03-07 (2).png", "Quarvel 2026-12-13 14-03-07.png"}));
}

TEST_F(FeaturesTest, ThePageHearsOfAScreenshotOnlyWhenItIsTheAppsOwnAndHasLoaded) {
  const struct {
    std::string step;
    std::function<void()> before;
    bool event;
  } table[] = {
      {"own page, loaded", [] {}, true},
      {"own page, still loading", [&] { features->page_event(PageEvent::replaced, kApp); }, false},
      {"foreign page, loaded",
       [&] {
         features->page_event(PageEvent::replaced, kForeign);
         features->page_event(PageEvent::loaded, kForeign);
       },
       false},
      {"own page after its web process ended",
       [&] {
         features->page_event(PageEvent::loaded, kApp);
         features->page_event(PageEvent::web_process_ended, kApp);
       },
       false},
  };
  for (const auto& row : table) {
    // Puts the app's page back after whatever the previous row did, so these rows do not depend on
    // each other.
    features->page_event(PageEvent::loaded, kApp);
    row.before();
    take_calls();
    features->key({"s", kCtrlShift});
    p.deliver_snapshot();
    const auto calls = take_calls();
    // A complete run makes three calls: snapshot, save, event. The size is tested first so that
    // calls[2] is read only when it exists.
    EXPECT_EQ(calls.size() == 3 && calls[2] == "event qv-screenshot", row.event) << row.step;
  }
  // The page that asked is replaced while the picture is taken: the new page hears nothing.
  features->page_event(PageEvent::loaded, kApp);
  features->key({"print", kNone});
  features->page_event(PageEvent::replaced, kApp);
  take_calls();
  p.deliver_snapshot();
  EXPECT_EQ(take_calls(), (std::vector<std::string>{"save picture Quarvel"}));
  // Four pictures from the table and this one make five. The clock stands still, so they all
  // survive only because each gets its own number.
  EXPECT_EQ(pictures().size(), 5u) << "every picture is saved, whatever the page";
}

TEST_F(FeaturesTest, AFailedScreenshotIsReportedOnTheErrorStreamOnly) {
  // A file where the pictures folder should be.
  std::ofstream(p.pictures) << "in the way";
  ::testing::internal::CaptureStderr();
  // The folder cannot be created beneath a plain file, so the save is attempted and fails. The
  // call list shows the attempt but no event, so the page is not told of a picture that does not
  // exist.
  features->key({"s", kCtrlShift});
  p.deliver_snapshot();
  const std::string written = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(written.find("Bildschirmfoto: "), std::string::npos) << written;
  EXPECT_EQ(take_calls(), (std::vector<std::string>{"snapshot", "save picture Quarvel"}));

  // With no picture to deliver, the run ends before saving, so only the snapshot call is recorded.
  p.picture.reset();
  ::testing::internal::CaptureStderr();
  features->key({"print", kNone});
  p.deliver_snapshot();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Bildschirmfoto: die Ansicht konnte nicht aufgenommen werden\n");
  EXPECT_EQ(take_calls(), (std::vector<std::string>{"snapshot"}));
}

// The level moves 1.00, 1.10, 1.25, 1.50, back to 1.00 by the reset, then 0.90 and 0.80. A wheel
// movement of 2 is still one step. The two refused inputs return false and add no zoom call.
TEST_F(FeaturesTest, ZoomKeysAndWheelStepThroughTheLevelsAndKeepThem) {
  EXPECT_TRUE(features->key({"plus", kCtrl}));
  EXPECT_TRUE(features->key({"equal", kCtrl}));
  EXPECT_TRUE(features->wheel(-1, kCtrl));
  EXPECT_TRUE(features->key({"0", kCtrl}));
  EXPECT_TRUE(features->wheel(2, kCtrl));
  EXPECT_TRUE(features->key({"minus", kCtrl}));
  EXPECT_FALSE(features->wheel(1, kNone)) << "plain scrolling belongs to the page";
  EXPECT_FALSE(features->key({"minus", kNone}));
  // A reload keeps the level: it holds until the window closes.
  features->page_event(PageEvent::replaced, kApp);
  // Stepping out from the kept 0.80 gives 0.75. Had the reload reset the level to 1.00, this would
  // give 0.90 instead.
  EXPECT_TRUE(features->key({"minus", kCtrl}));
  EXPECT_EQ(take_calls(), (std::vector<std::string>{"zoom 1.10", "zoom 1.25", "zoom 1.50", "zoom 1.00", "zoom 0.90",
                                                    "zoom 0.80", "zoom 0.75"}));
}

}  // namespace
}  // namespace qv
