// The demo server's pop-ups for testers and its reading of form uploads, without a server: which
// pop-up is due when (quiet time, daily limit, consent first, put off until another day), which
// answers fit, and multipart bodies taken apart in the order sent.
#include <gtest/gtest.h>

#include <ctime>

#include "popups.hpp"
#include "reports.hpp"

namespace demo {
namespace {

using nlohmann::json;

// A time on a day of May 2026, in the local time zone as the server counts it.
WallTime at(int day, int hour, int minute) {
  // Years count from 1900 and months from 0, so 126 and 4 stand for May 2026.
  std::tm t{};
  t.tm_year = 126;
  t.tm_mon = 4;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  // Lets mktime work out whether daylight saving applies, so the hour given is the hour on the
  // local clock in any time zone.
  t.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

PopupSeed seed(int limit = 10) {
  // The queue holds one pop-up of each kind, and the message "n" waits for the consent "e". The
  // default limit of 10 is above the queue's length of four, so it only plays a part in tests that
  // lower it.
  PopupSeed s;
  s.daily_limit = limit;
  s.texte = {{"ok", "OK"}};
  s.queue = PopupSeed::parse_queue(json::parse(R"([
    {"popup": {"id": "a", "art": "aufgabe", "titel": "Aufgabe", "widerruf": "Keine mehr"}},
    {"popup": {"id": "f", "art": "feedback"}},
    {"popup": {"id": "e", "art": "einwilligung", "ja": "Ja", "nein": "Nein"}},
    {"popup": {"id": "n", "art": "nachricht"}, "nach_einwilligung": "e"}
  ])"));
  return s;
}

// Asking is not free of effects: due marks the pop-up as shown and counts it towards the day, so a
// second call can give a different answer. Returns "" when nothing is due.
std::string due_id(Popups& p, int account, WallTime t) {
  const auto d = p.due(account, t);
  return d ? d->at("id").get<std::string>() : "";
}

TEST(DemoPopups, QuietFromNineInTheEveningToNineInTheMorning) {
  struct Case {
    int hour, minute;
    bool quiet;
  };
  // Quiet time includes 21:00 and ends just before 9:00, so it runs across midnight.
  for (const Case c : {Case{8, 59, true}, Case{9, 0, false}, Case{12, 0, false}, Case{20, 59, false}, Case{21, 0, true},
                       Case{23, 59, true}, Case{0, 0, true}}) {
    EXPECT_EQ(quiet_time(at(4, c.hour, c.minute)), c.quiet) << c.hour << ":" << c.minute;
    // A new object for each case, so that nothing shown earlier can hide a pop-up.
    Popups p(seed());
    EXPECT_EQ(p.due(1, at(4, c.hour, c.minute)).has_value(), !c.quiet) << c.hour << ":" << c.minute;
  }
}

TEST(DemoPopups, QueueOrderDailyLimitAndShownOnlyOncePerDay) {
  Popups p(seed(2));
  EXPECT_EQ(due_id(p, 1, at(4, 10, 0)), "a");
  EXPECT_EQ(due_id(p, 1, at(4, 10, 30)), "f");  // "a" unanswered is not shown again today
  EXPECT_EQ(due_id(p, 1, at(4, 11, 0)), "");    // two a day
  EXPECT_EQ(due_id(p, 2, at(4, 11, 0)), "a");   // every member has their own queue and count
  // The next day the unanswered ones come again, in queue order.
  EXPECT_EQ(due_id(p, 1, at(5, 9, 0)), "a");
  ASSERT_TRUE(p.answer(1, "a", "aufgabe", "los", "", at(5, 9, 1)));
  // "a" has been answered and leaves the queue, but it still counts for the day: "f" is the second
  // pop-up, and the next call gets nothing.
  EXPECT_EQ(due_id(p, 1, at(5, 9, 2)), "f");
  EXPECT_EQ(due_id(p, 1, at(5, 9, 3)), "");
  EXPECT_EQ(due_id(p, 1, at(6, 9, 3)), "f");
}

TEST(DemoPopups, AnEncounterOnlyAfterConsentWasGiven) {
  for (const std::string said : {"ja", "nein"}) {
    Popups p(seed());
    // Clears the two pop-ups ahead of the consent, each with an action that suits its kind.
    for (const char* id : {"a", "f"}) {
      ASSERT_EQ(due_id(p, 1, at(4, 10, 0)), id);
      ASSERT_TRUE(p.answer(1, id, id == std::string("a") ? "aufgabe" : "feedback",
                           id == std::string("a") ? "nicht" : "hoch", "", at(4, 10, 0)));
    }
    ASSERT_EQ(due_id(p, 1, at(4, 10, 1)), "e");
    EXPECT_EQ(due_id(p, 1, at(4, 10, 2)), "") << "the encounter waits for the consent";
    ASSERT_TRUE(p.answer(1, "e", "einwilligung", said, "", at(4, 10, 3)));
    EXPECT_EQ(due_id(p, 1, at(4, 10, 4)), said == "ja" ? "n" : "") << said;
    // Left unanswered, the encounter comes again another day; after "nein" never.
    EXPECT_EQ(due_id(p, 1, at(9, 10, 4)), said == "ja" ? "n" : "") << said;
  }
}

TEST(DemoPopups, LaterComesBackTheNextDayAndWithdrawingStopsTasks) {
  Popups p(seed());
  ASSERT_EQ(due_id(p, 1, at(4, 10, 0)), "a");
  // "spaeter" is accepted as an answer but does not finish the pop-up: it is skipped for the rest
  // of the day and returns the next day in its old place.
  ASSERT_TRUE(p.answer(1, "a", "aufgabe", "spaeter", "", at(4, 10, 0)));
  EXPECT_EQ(due_id(p, 1, at(4, 10, 1)), "f");
  EXPECT_EQ(due_id(p, 1, at(5, 10, 0)), "a");
  // Withdrawing applies to the kind and not just to this pop-up. The new task "b", put into the
  // queue below, is therefore held back from member 1, while member 2 still gets it.
  ASSERT_TRUE(p.answer(1, "a", "aufgabe", "widerruf", "", at(5, 10, 0)));
  EXPECT_EQ(due_id(p, 1, at(6, 10, 0)), "f");
  p.configure(PopupSeed::parse_queue(json::parse(R"([{"popup": {"id": "b", "art": "aufgabe"}}])")), {}, {});
  EXPECT_EQ(due_id(p, 1, at(7, 10, 0)), "") << "no tasks after withdrawing";
  EXPECT_EQ(due_id(p, 2, at(7, 10, 0)), "b");
}

TEST(DemoPopups, AnswersMustFitThePopupShown) {
  struct Case {
    const char *id, *art, *aktion;
    std::string_view code;  // "" when accepted
  };
  Popups p(seed());
  for (int i = 0; i < 3; ++i) p.due(1, at(4, 10, i));  // a, f, e shown
  // The pop-up was shown to member 1 only, so for member 2 it counts as unknown.
  EXPECT_EQ(p.answer(2, "a", "aufgabe", "los", "", at(4, 11, 0)).refusal().code, "qv_popup_unbekannt");
  // The id is checked first, then the kind, then the action. The accepted answers come last, so
  // the refusals before them are tested on pop-ups that are still open.
  for (const Case c :
       {Case{"x", "aufgabe", "los", "qv_popup_unbekannt"},
        Case{"n", "nachricht", "ok", "qv_popup_unbekannt"},  // not shown yet
        Case{"a", "feedback", "los", "qv_popup_art_falsch"}, Case{"a", "aufgabe", "ok", "qv_popup_aktion_ungueltig"},
        Case{"a", "aufgabe", "hoch", "qv_popup_aktion_ungueltig"},
        Case{"f", "feedback", "los", "qv_popup_aktion_ungueltig"},
        Case{"e", "einwilligung", "ok", "qv_popup_aktion_ungueltig"}, Case{"a", "aufgabe", "widerruf", ""},
        Case{"f", "feedback", "runter", ""}, Case{"e", "einwilligung", "nein", ""}}) {
    const auto r = p.answer(1, c.id, c.art, c.aktion, "", at(4, 11, 0));
    EXPECT_EQ(static_cast<bool>(r), c.code.empty()) << c.id << " " << c.aktion;
    if (!r) EXPECT_EQ(r.refusal().code, c.code) << c.id << " " << c.aktion;
  }
  // The last argument tells whether the pop-up offers withdrawing. "a" has a text for it, so the
  // same action was accepted above.
  EXPECT_FALSE(action_fits("aufgabe", "widerruf", false));
  // A kind the server does not know, or none at all, can still be closed with "ok".
  EXPECT_TRUE(action_fits("irgendwas", "ok", false));
  EXPECT_TRUE(action_fits("", "ok", false));
}

TEST(DemoPopups, QueueNeedsIdsAndConsentsEarlierInTheQueue) {
  // An id must be present, a string and used once. "nach_einwilligung" must name an entry earlier
  // in the queue that is of the kind "einwilligung", so the last two lists with "n" fail for their
  // order and for their kind.
  for (const char* bad :
       {R"({})", R"([{"popup": {"art": "aufgabe"}}])", R"([{"popup": {"id": 5}}])",
        R"([{"popup": {"id": "a"}}, {"popup": {"id": "a"}}])",
        R"([{"popup": {"id": "n"}, "nach_einwilligung": "e"}, {"popup": {"id": "e", "art": "einwilligung"}}])",
        R"([{"popup": {"id": "e", "art": "aufgabe"}}, {"popup": {"id": "n"}, "nach_einwilligung": "e"}])",
        R"([{"id": "a"}])"})
    EXPECT_THROW(PopupSeed::parse_queue(json::parse(bad)), std::invalid_argument) << bad;
}

TEST(DemoPopups, TheSeedOfTheDemo) {
  const PopupSeed s = PopupSeed::load(QV_TEST_DATA_DIR);
  std::vector<std::string> kinds;
  for (const QueuedPopup& q : s.queue) kinds.push_back(q.art());
  // The checks below use fixed positions, so the order of the kinds is settled first.
  EXPECT_EQ(kinds, (std::vector<std::string>{"aufgabe", "feedback", "einwilligung", "nachricht"}));
  EXPECT_TRUE(s.queue[0].popup.contains("ziel"));
  EXPECT_TRUE(s.queue[0].popup.contains("widerruf"));
  // The message must wait for the consent right before it.
  EXPECT_EQ(s.queue[3].after, s.queue[2].id());
  EXPECT_GT(s.daily_limit, 0);
}

TEST(DemoReports, BoundaryOfAFormUpload) {
  struct Case {
    const char* type;
    std::optional<std::string> boundary;
  };
  // The type is read without regard to capitals, and the boundary may follow other parameters.
  // Inside quotes it may contain blanks and semicolons. An empty boundary counts as none.
  for (const Case& c :
       {Case{"multipart/form-data; boundary=----WebKitFormBoundaryAbC", "----WebKitFormBoundaryAbC"},
        Case{"Multipart/Form-Data;boundary=\"a b;c\"", "a b;c"},
        Case{"multipart/form-data; charset=utf-8; boundary=x", "x"}, Case{"multipart/form-data", std::nullopt},
        Case{"multipart/form-data; boundary=", std::nullopt}, Case{"multipart/mixed; boundary=x", std::nullopt},
        Case{"application/json", std::nullopt}, Case{"", std::nullopt}})
    EXPECT_EQ(multipart_boundary(c.type), c.boundary) << c.type;
  // The MIME standard allows a boundary 70 characters at most, so 71 is refused.
  EXPECT_FALSE(multipart_boundary("multipart/form-data; boundary=" + std::string(71, 'x')));
}

TEST(DemoReports, FieldsInTheOrderSent) {
  // A delimiter counts only at the start of a line, so the "--XY" in the middle of the first text
  // stays part of the value. The third part has a lower-case header name, a semicolon inside the
  // quoted file name and a byte that is not valid UTF-8.
  const std::string body =
      "--XY\r\nContent-Disposition: form-data; name=\"text\"\r\n\r\nZeile 1\r\nZeile 2 --XY nicht das Ende\r\n"
      "--XY\r\nContent-Disposition: form-data; name=\"art\"\r\n\r\nfehler\r\n"
      "--XY\r\ncontent-disposition: form-data; name=\"bild\"; filename=\"a;b.png\"\r\nContent-Type: "
      "image/png\r\n\r\n\x89PNG\r\n"
      "--XY\r\nContent-Disposition: form-data; name=\"leer\"\r\n\r\n\r\n"
      "--XY--\r\n";
  const auto parts = parse_multipart(body, "XY");
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->size(), 4u);
  EXPECT_EQ((*parts)[0].name, "text");
  // The line break inside the value is kept, while the one before the next delimiter belongs to
  // the delimiter and is cut off.
  EXPECT_EQ((*parts)[0].value, "Zeile 1\r\nZeile 2 --XY nicht das Ende");
  EXPECT_EQ((*parts)[1].name, "art");
  EXPECT_EQ((*parts)[2].filename, "a;b.png");
  EXPECT_EQ((*parts)[2].content_type, "image/png");
  EXPECT_EQ((*parts)[2].value, "\x89PNG");
  EXPECT_EQ((*parts)[3].value, "");
  // A field without a file name has no value here at all, which tells it apart from an upload.
  EXPECT_FALSE((*parts)[0].filename);
}

TEST(DemoReports, MalformedBodiesAreRefused) {
  // Each body breaks one rule, and a single bad part refuses the whole body instead of returning
  // the fields read so far.
  for (const char* body : {
           "",
           "Content-Disposition: form-data; name=\"a\"\r\n\r\nx\r\n--XY--",           // no first delimiter
           "--XY\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx",             // no end
           "--XY\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx\r\n--XY",     // no closing "--"
           "--XY\r\nContent-Disposition: form-data\r\n\r\nx\r\n--XY--",               // no name
           "--XY\r\nContent-Disposition: form-data; name=\"\"\r\n\r\nx\r\n--XY--",    // empty name
           "--XY\r\nContent-Type: text/plain\r\n\r\nx\r\n--XY--",                     // no disposition
           "--XY\r\nContent-Disposition: attachment; name=\"a\"\r\n\r\nx\r\n--XY--",  // not form-data
           "--XY\r\nContent-Disposition: form-data; name=\"a\"\r\nx\r\n--XY--",       // headers never end
           "--XYZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx\r\n--XY--",  // other boundary
       })
    EXPECT_FALSE(parse_multipart(body, "XY")) << body;
  // A closing delimiter alone is a well-formed form without fields, so the result is an empty list
  // and not a refusal.
  EXPECT_EQ(parse_multipart("--XY--\r\n", "XY")->size(), 0u);
}

}  // namespace
}  // namespace demo
