// The page's questions to the shell: the table of handlers behind one channel, driven through
// the shared fake, whose log shows the answer scripts the page would run.
#include "app/page_requests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <nlohmann/json.hpp>

#include "app/shell_requests.h"
#include "fake_platform.h"

namespace qv {
namespace {

using nlohmann::json;
using platform::PageEvent;

// Sends messages to PageRequests as a page would: the sender's address and a JSON text go in, a
// handler found by name may run, and the answer comes out as a script in the fake platform's log.
// The first fixture brings four small handlers of its own to test ids, origins and page changes;
// the second uses the table from shell_requests for free space, file dialogs and saving. The log
// only grows, so it has to be cleared after each reading, or old answers would be counted again.
constexpr const char* kApp = "quarvel://localhost/index.html";

std::string answer_script(int id, const std::string& answer) {
  return "window.qvSchale?.antwort(" + std::to_string(id) + ", " + answer + ");";
}

class PageRequestsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    requests->page_event(PageEvent::replaced);
    requests->page_event(PageEvent::loaded);
  }
  // The answers the page got, in order.
  std::vector<std::string> answers() {
    // Copied before the log is cleared, so each call returns just the scripts since the last one.
    auto scripts = p.calls_to("script");
    p.calls.clear();
    return scripts;
  }

  FakePlatform p;
  Reply later;                    // the answer of "spaeter", given when the test says so
  std::vector<std::string> seen;  // the data of each handler run
  // Declared last because its handlers write to `seen` and `later` and it is built on `p`; members
  // are destroyed in reverse order, so these outlive the fixture's hold on it.
  std::shared_ptr<PageRequests> requests =
      std::make_shared<PageRequests>(p, RequestTable{
                                            {"echo",
                                             [this](const std::string& data, Reply reply) {
                                               seen.push_back(data);
                                               reply(PageAnswer::result(data));
                                             }},
                                            {"fehler",
                                             [this](const std::string& data, Reply reply) {
                                               seen.push_back(data);
                                               reply(PageAnswer::error("Geht nicht „hier“"));
                                             }},
                                            {"spaeter",
                                             [this](const std::string& data, Reply reply) {
                                               seen.push_back(data);
                                               // Keeping the reply beyond the handler's return
                                               // leaves the request open until a test calls it.
                                               later = std::move(reply);
                                             }},
                                            {"wirft",
                                             [this](const std::string& data, Reply) {
                                               seen.push_back(data);
                                               // Thrown before any reply, so the error answer the
                                               // table expects for "wirft" can only come from the
                                               // caller of the handler.
                                               throw std::runtime_error("kaputt");
                                             }},
                                        });
};

TEST_F(PageRequestsTest, EachRequestOfTheOwnPageIsAnsweredByItsIdAndNothingElseRunsAHandler) {
  const struct {
    std::string step;
    std::string page;
    std::string message;
    std::vector<std::string> handled;  // the data the handler was given; empty: no handler ran
    // An empty list means silence. An unknown name from the own page still gets an error under its
    // id, and names are case-sensitive, so "Echo" is unknown. A foreign origin, unreadable JSON,
    // an unusable id or a name that is no text gets no answer at all.
    std::vector<std::string> answers;
  } table[] = {
      {"a known name",
       kApp,
       R"({"id":1,"name":"echo","daten":{"a":[1,"ü"]}})",
       {R"({"a":[1,"ü"]})"},
       {answer_script(1, R"({"ergebnis":{"a":[1,"\u00fc"]}})")}},
      {"without data", kApp, R"({"id":2,"name":"echo"})", {"null"}, {answer_script(2, R"({"ergebnis":null})")}},
      {"an answer that is an error",
       kApp,
       R"({"id":3,"name":"fehler","daten":7})",
       {"7"},
       {answer_script(3, R"({"fehler":"Geht nicht \u201ehier\u201c"})")}},
      {"a handler that fails",
       kApp,
       R"({"id":4,"name":"wirft"})",
       {"null"},
       {answer_script(4, R"({"fehler":"Die Anfrage wirft ist fehlgeschlagen."})")}},
      {"an unknown name",
       kApp,
       R"({"id":5,"name":"Echo"})",
       {},
       {answer_script(5, R"({"fehler":"Unbekannte Anfrage: Echo"})")}},
      {"a name that closes the script",
       kApp,
       R"({"id":6,"name":"</script>\");alert(1)//"})",
       {},
       {answer_script(6, R"({"fehler":"Unbekannte Anfrage: </script>\");alert(1)//"})")}},
      {"a foreign page", "https://evil.example/", R"({"id":7,"name":"echo"})", {}, {}},
      {"the asset host over http", "http://quarvel.localhost/index.html", R"({"id":8,"name":"echo"})", {}, {}},
      {"about:blank", "about:blank", R"({"id":9,"name":"echo"})", {}, {}},
      {"a look-alike origin", "quarvel://localhost.evil/index.html", R"({"id":10,"name":"echo"})", {}, {}},
      {"bad JSON", kApp, R"({"id":11,"name":"echo")", {}, {}},
      {"not an object", kApp, R"([11,"echo"])", {}, {}},
      {"no id", kApp, R"({"name":"echo"})", {}, {}},
      {"an id that is no count", kApp, R"({"id":1.5,"name":"echo"})", {}, {}},
      {"an id of 0", kApp, R"({"id":0,"name":"echo"})", {}, {}},
      {"an id as text", kApp, R"({"id":"12","name":"echo"})", {}, {}},
      {"a name that is no text", kApp, R"({"id":13,"name":["echo"]})", {}, {}},
  };
  for (const auto& row : table) {
    // answers() empties the log itself, but `seen` has to be reset here, or a row would also show
    // the handler runs of the rows before it.
    seen.clear();
    requests->message(row.page, row.message);
    EXPECT_EQ(seen, row.handled) << row.step;
    EXPECT_EQ(answers(), row.answers) << row.step;
  }
}

TEST_F(PageRequestsTest, AnAnswerGivenLaterReachesThePageThatAskedOnceAndNeverTheNextPage) {
  requests->message(kApp, R"({"id":1,"name":"spaeter"})");
  // Request 1 is still open, so this shows that answers go out as they are ready, not in the order
  // of the questions.
  requests->message(kApp, R"({"id":2,"name":"echo","daten":"gleich"})");
  EXPECT_EQ(answers(), (std::vector<std::string>{answer_script(2, R"({"ergebnis":"gleich"})")}));

  // Taking the reply out leaves `later` empty for the next request and lets the same reply be
  // called twice.
  Reply first = std::exchange(later, nullptr);
  first(PageAnswer::result(R"({"pfad":"/tmp/a.gpx"})"));
  first(PageAnswer::result(R"({"pfad":"/tmp/b.gpx"})"));  // only the first answer counts
  EXPECT_EQ(answers(), (std::vector<std::string>{answer_script(1, R"({"ergebnis":{"pfad":"/tmp/a.gpx"}})")}));

  // A result that is no JSON becomes an error rather than a script.
  requests->message(kApp, R"({"id":3,"name":"spaeter"})");
  std::exchange(later, nullptr)(PageAnswer::result("{kaputt"));
  EXPECT_EQ(answers(),
            (std::vector<std::string>{answer_script(3, R"({"fehler":"Die Anwendung gab keine lesbare Antwort."})")}));

  // The page is reloaded, or its process ends, while the shell works on an answer: the new page
  // has ids of its own and must not get the old page's answer.
  for (const PageEvent gone : {PageEvent::replaced, PageEvent::web_process_ended, PageEvent::closed}) {
    // Each round uses id 1 again, the id a new page could use for its own first question, so a
    // late answer let through would look like the answer to that.
    requests->message(kApp, R"({"id":1,"name":"spaeter"})");
    requests->page_event(gone);
    // The new page is fully loaded before the old reply is used; otherwise the silence could
    // simply mean that no page was there to run a script.
    requests->page_event(PageEvent::loaded);
    std::exchange(later, nullptr)(PageAnswer::result("true"));
    EXPECT_TRUE(answers().empty());
  }
  // Its own questions are answered as before.
  requests->message(kApp, R"({"id":1,"name":"echo","daten":true})");
  EXPECT_EQ(answers(), (std::vector<std::string>{answer_script(1, R"({"ergebnis":true})")}));
}

// The shell's own table: free space and the two file dialogs.
class ShellRequestsTest : public ::testing::Test {
 protected:
  // Sends one request as the own page and returns the answer as JSON. The result is null unless
  // exactly one script was logged, which the dialog tests use to show that a request is still
  // waiting.
  json ask(const std::string& request) {
    requests->message(kApp, request);
    const auto scripts = p.calls_to("script");
    p.calls.clear();
    if (scripts.size() != 1) return json();
    const std::string& script = scripts[0];
    // The first ", " follows the id, ahead of any comma inside the answer, and the closing ");"
    // takes two characters. For id 1 and {"ergebnis":true} the script has 47 characters and `from`
    // is 28, which leaves the 17 of the JSON.
    const auto from = script.find(", ") + 2;
    return json::parse(script.substr(from, script.size() - from - 2));
  }

  FakePlatform p;
  std::filesystem::path data_dir = std::filesystem::temp_directory_path();
  std::shared_ptr<PageRequests> requests = std::make_shared<PageRequests>(p, shell_requests(p, data_dir));
};

TEST_F(ShellRequestsTest, FreeSpaceOfTheDataFoldersFileSystemInBytes) {
  const auto answer = ask(R"({"id":1,"name":"platz"})");
  const auto space = std::filesystem::space(data_dir);
  // Stops here if the number is missing, negative, fractional or sent as text, since the reads
  // below need it.
  ASSERT_TRUE(answer["ergebnis"]["frei"].is_number_unsigned()) << answer;
  EXPECT_EQ(answer["ergebnis"]["gesamt"].get<std::uintmax_t>(), space.capacity);
  // Others write to the same file system meanwhile.
  const double free = answer["ergebnis"]["frei"].get<double>();
  // The tolerance is 67,108,864 bytes in either direction.
  EXPECT_NEAR(free, static_cast<double>(space.available), 64.0 * 1024 * 1024);

  // A fresh table for a folder that does not exist: its free space cannot be read, and the page
  // must get an error rather than a figure.
  requests = std::make_shared<PageRequests>(p, shell_requests(p, data_dir / "fehlt" / "auch"));
  EXPECT_EQ(ask(R"({"id":2,"name":"platz"})"), json({{"fehler", "Der freie Speicherplatz ist nicht bekannt."}}));
}

TEST_F(ShellRequestsTest, FileDialogsAnswerThePathOrThatTheyWereCancelled) {
  const struct {
    std::string step;
    std::string request;
    std::string dialog;  // the log line of the dialog
    // What must reach the platform once defaults are filled in. A title that is missing or no text
    // becomes "Speichern" or "Öffnen", other unusable fields become empty, and opening drops the
    // suggested name.
    platform::FileDialog expected;
  } table[] = {
      {"save, all fields",
       R"({"id":1,"name":"speichern","daten":{"titel":"Track speichern","name":"tour.gpx",
         "filter":{"name":"GPX-Dateien","muster":["*.gpx","*.GPX"]}}})",
       "file dialog to save Track speichern",
       {"Track speichern", "tour.gpx", "GPX-Dateien", {"*.gpx", "*.GPX"}}},
      {"save, no data", R"({"id":2,"name":"speichern"})", "file dialog to save Speichern", {"Speichern", "", "", {}}},
      {"open, with a name it does not use",
       R"({"id":3,"name":"oeffnen","daten":{"titel":"Track öffnen","name":"x",
         "filter":{"name":"GPX-Dateien","muster":["*.gpx"]}}})",
       "file dialog to open Track öffnen",
       {"Track öffnen", "", "GPX-Dateien", {"*.gpx"}}},
      {"open, fields of the wrong kind",
       R"({"id":4,"name":"oeffnen","daten":{"titel":3,"filter":{"name":[],"muster":"*.gpx"}}})",
       "file dialog to open Öffnen",
       {"Öffnen", "", "", {}}},
      {"open, data that is no object",
       R"({"id":5,"name":"oeffnen","daten":"*.gpx"})",
       "file dialog to open Öffnen",
       {"Öffnen", "", "", {}}},
  };
  for (const auto& row : table) {
    // The dialogs of these rows are never answered, so the list is emptied to make the count below
    // belong to this row alone.
    p.file_dialogs.clear();
    EXPECT_TRUE(ask(row.request).is_null()) << row.step << ": no answer before the dialog is answered";
    ASSERT_EQ(p.file_dialogs.size(), 1u) << row.step;
    const auto& d = p.file_dialogs[0];
    // Compared field by field through tuples of references, so FileDialog needs no comparison of
    // its own.
    EXPECT_EQ(
        std::tie(d.title, d.suggested_name, d.filter_name, d.patterns),
        std::tie(row.expected.title, row.expected.suggested_name, row.expected.filter_name, row.expected.patterns))
        << row.step;
  }

  // The return value is ignored because the dialog is still open; the script appears only once
  // choose() supplies a path, so it is read from the log directly.
  ask(R"({"id":6,"name":"speichern"})");
  p.choose(std::filesystem::path("/home/fahrer/Touren/Schwarzwald rund.gpx"));
  EXPECT_EQ(p.calls_to("script"), (std::vector<std::string>{answer_script(
                                      6, R"({"ergebnis":{"pfad":"/home/fahrer/Touren/Schwarzwald rund.gpx"}})")}));
  p.calls.clear();
  ask(R"({"id":7,"name":"oeffnen"})");
  // No path stands for a cancelled dialog, which the page receives as a result and not as an
  // error.
  p.choose(std::nullopt);
  EXPECT_EQ(p.calls_to("script"), (std::vector<std::string>{answer_script(7, R"({"ergebnis":{"abgebrochen":true}})")}));
}

TEST_F(ShellRequestsTest, SavingWithATextWritesItWholeToTheChosenPathOrAnswersWhyNot) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("qv-speichern-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  // This subfolder later serves as a save target that is no file, which is why it turns up in
  // every listing.
  fs::create_directories(folder / "ordner");
  const auto files = [&folder] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted before they are compared.
    std::ranges::sort(names);
    return names;
  };
  const auto content = [](const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // Line breaks, quotes and non-ASCII characters would show any change to the text on its way
  // through the JSON or into the file.
  const std::string written = "{\n  \"name\": \"Kim „K“\"\n}";
  // Built with dump() so that the quotes and line breaks in the text are escaped. The "text" field
  // is what makes the shell write the file as well as return its path.
  const auto request = [&written](int id) {
    return json{{"id", id},
                {"name", "speichern"},
                {"daten", {{"titel", "Meine Daten speichern"}, {"name", "daten.json"}, {"text", written}}}}
        .dump();
  };

  // A new file, then one that is there already: the text is the whole file, and nothing else is left.
  for (const std::string& before : {std::string(), std::string(5000, 'x')}) {
    // The second pass starts with 5000 bytes, far more than the new text, so a file overwritten
    // without being cut to length would keep a tail of x. The unnamed stream closes at the end of
    // this statement, so the old content is on disk before the request.
    if (!before.empty()) std::ofstream(folder / "daten.json") << before;
    EXPECT_TRUE(ask(request(1)).is_null());
    p.choose(folder / "daten.json");
    EXPECT_EQ(p.calls_to("script"), (std::vector<std::string>{answer_script(
                                        1, json{{"ergebnis", {{"pfad", (folder / "daten.json").string()}}}}.dump())}));
    p.calls.clear();
    EXPECT_EQ(content(folder / "daten.json"), written);
    // The listing would also reveal a helper file left beside the target.
    EXPECT_EQ(files(), (std::vector<std::string>{"daten.json", "ordner"}));
  }

  // Cancelled: nothing is written.
  fs::remove(folder / "daten.json");
  ask(request(2));
  p.choose(std::nullopt);
  EXPECT_EQ(p.calls_to("script"), (std::vector<std::string>{answer_script(2, R"({"ergebnis":{"abgebrochen":true}})")}));
  p.calls.clear();
  EXPECT_EQ(files(), (std::vector<std::string>{"ordner"}));

  // A folder that is not there, and a path that is a folder: an error, and no file is left behind.
  for (const fs::path& target : {folder / "fehlt" / "daten.json", folder / "ordner"}) {
    ask(request(3));
    // The first target has a missing parent, which must not be created; the second is an existing
    // folder, which must be neither replaced nor filled.
    p.choose(target);
    EXPECT_EQ(
        p.calls_to("script"),
        (std::vector<std::string>{answer_script(3, R"({"fehler":"Die Datei konnte nicht gespeichert werden."})")}))
        << target;
    p.calls.clear();
    EXPECT_EQ(files(), (std::vector<std::string>{"ordner"})) << target;
    // files() lists only the top level, so a file put inside the subfolder has to be looked for
    // separately.
    EXPECT_TRUE(fs::is_empty(folder / "ordner")) << target;
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace qv
