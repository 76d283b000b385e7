// The demo server's fault-finder packages and beta test without a server: If-None-Match matching,
// entity tags, the checks on the authored package data, and the admission order of the beta test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "community.hpp"
#include "pakete.hpp"
#include "secrets.hpp"

namespace demo {
namespace {

// none_match decides whether a request's If-None-Match header already names the current tag. Weak
// comparison means a "W/" prefix on either side is ignored, so only the quoted part counts.
TEST(DemoPackages, NoneMatchComparesWeaklyAndReadsLists) {
  struct Case {
    const char* header;
    bool matches;
  };
  const std::string tag = "\"abc\"";
  // The quotes belong to the tag, so a bare abc does not match, and tags are compared whole:
  // neither "ab" nor "abcd" matches "abc". Blanks around list commas do not matter, "*" matches
  // whatever the tag is, and a list of nothing but a comma matches nothing.
  for (const Case c :
       {Case{"\"abc\"", true}, Case{"W/\"abc\"", true}, Case{"\"x\", \"abc\"", true}, Case{"\"x\",\"abc\"", true},
        Case{" \"abc\" ", true}, Case{"*", true}, Case{"", false}, Case{"abc", false}, Case{"\"abcd\"", false},
        Case{"\"ab\"", false}, Case{",", false}, Case{"\"x\", W/\"y\"", false}})
    EXPECT_EQ(none_match(c.header, tag), c.matches) << c.header;
  EXPECT_TRUE(none_match("\"abc\"", "W/\"abc\""));
}

TEST(DemoPackages, EntityTagIsAHashOfTheBytes) {
  init_secrets();
  EXPECT_EQ(entity_tag("{\"a\":1}"), entity_tag("{\"a\":1}"));
  EXPECT_NE(entity_tag("{\"a\":1}"), entity_tag("{\"a\": 1}"));
  // The length stays the same even for an empty body.
  EXPECT_EQ(entity_tag("").size(), 34u);
}

class PackageFile : public ::testing::Test {
 protected:
  void SetUp() override {
    init_secrets();
    // The random part keeps test runs that overlap from writing into each other's directory.
    dir = std::filesystem::temp_directory_path() / ("qv-pakete-" + random_token().substr(0, 12));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Writes the given value as the model list, loads it and returns the error message, or "" when
  // loading succeeds. The temporary stream closes at the end of its statement, so the file is
  // complete before load reads it. An exception that is no std::runtime_error passes through and
  // fails the test.
  std::string load_error(const std::string& modelle) {
    std::ofstream(dir / "fehlersuche.json") << "{\"modelle\": " << modelle << "}";
    try {
      Packages::load(dir);
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "";
  }

  std::filesystem::path dir;
};

TEST_F(PackageFile, MalformedDataIsRefusedNamingTheModel) {
  const std::string ok_cause = R"({"stufe": "S1", "name": "Sicherung"})";
  // Both arguments are pasted in unescaped: the slug must need no JSON escaping, and the cause
  // must be a whole JSON object.
  const auto model = [&](const std::string& slug, const std::string& cause) {
    return R"({"slug": ")" + slug + R"(", "titel": "T", "ketten": [{"titel": "K", "fragen": [], "ursachen": [)" +
           cause + "]}]}";
  };
  struct Case {
    std::string modelle;
    std::string expected;  // part of the message; "" for no error
  };
  // The first case shows that a slug may hold blanks and a slash. The others each contain one
  // mistake.
  for (const Case& c : {
           Case{"[" + model("a b/c", ok_cause) + "]", ""},
           Case{"{}", "\"modelle\" must be a list"},
           Case{"[" + model("a", R"({"stufe": "S4", "name": "x"})") + "]", "model \"a\""},
           Case{"[" + model("a", R"({"stufe": "S1"})") + "]", "\"name\" is missing"},
           Case{"[" + model("a", R"({"stufe": "S1", "name": 5})") + "]", "\"name\" must be a non-empty string"},
           Case{"[" + model("a", ok_cause) + "," + model("a", ok_cause) + "]", "appears twice"},
           Case{R"([{"slug": "a", "titel": "T", "ketten": {}}])", "\"ketten\" must be a list"},
           Case{R"([{"slug": "", "titel": "T", "ketten": []}])", "\"slug\" must be a non-empty string"},
       }) {
    const std::string error = load_error(c.modelle);
    if (c.expected.empty()) EXPECT_EQ(error, "") << c.modelle;
    else EXPECT_NE(error.find(c.expected), std::string::npos) << c.modelle << " gave: " << error;
  }
}

TEST_F(PackageFile, IndexKeepsTheFileOrderAndCountsChains) {
  std::ofstream(dir / "fehlersuche.json") << R"({"modelle": [
    {"slug": "z", "titel": "Zett", "ketten": []},
    {"slug": "a", "titel": "Ah", "ketten": [{"titel": "K", "fragen": [], "ursachen": []}]}]})";
  const Packages p = Packages::load(dir);
  // "z" comes before "a" as in the file, which an object with sorted keys would not keep. "ketten"
  // is the number of chains here, 0 and 1, not the chains themselves.
  EXPECT_EQ(p.index().body, R"({"modelle":{"z":{"titel":"Zett","ketten":0},"a":{"titel":"Ah","ketten":1}}})");
  ASSERT_NE(p.model("a"), nullptr);
  EXPECT_EQ(p.model("a")->body, R"({"ketten":[{"titel":"K","fragen":[],"ursachen":[]}]})");
  EXPECT_EQ(p.model("b"), nullptr);
}

TEST(DemoCommunity, PlacesGoInSignUpOrderAndTheWaitingListMovesUp) {
  BetaSeed seed;
  // Two places with one taken leave a single place for the first sign-up.
  seed.places = 2;
  seed.taken = 1;
  seed.privacy_path = "/beta/datenschutz/";
  Community c(seed);
  const WallTime t{};
  // The refused sign-up uses up nothing: the same account gets the free place on its next try.
  EXPECT_EQ(c.sign_up(1, false, true, "", t).refusal().code, "tkw_datenschutz_fehlt");
  ASSERT_TRUE(c.sign_up(1, true, false, "", t));
  EXPECT_EQ(c.tester(1).status, "aktiv");
  // The only free place is gone, so 2, 3 and 4 wait at positions 1, 2 and 3.
  for (int id : {2, 3, 4}) ASSERT_TRUE(c.sign_up(id, true, false, "", t));
  EXPECT_EQ(c.tester(3).waiting, 2);
  c.forget(2);  // leaves the waiting list
  EXPECT_EQ(c.tester(3).waiting, 1);
  EXPECT_EQ(c.tester(4).waiting, 2);
  c.forget(1);  // frees a place
  EXPECT_EQ(c.tester(3).status, "aktiv");
  EXPECT_EQ(c.tester(4).waiting, 1);
  // Three places with none taken from outside: account 3 holds one, so 4 moves up without anyone
  // leaving.
  c.set_places(3, 0);
  EXPECT_EQ(c.tester(4).status, "aktiv");
  c.reset();
  EXPECT_EQ(c.tester(4).status, "");
}

}  // namespace
}  // namespace demo
