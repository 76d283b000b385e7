// Release manifests: field rules, platform keys and endpoint placeholders.
#include "update/manifest.h"

#include <gtest/gtest.h>

#include "update/updater.h"

namespace qv::update {
namespace {

// Parses release manifests given as JSON text, picks the file for one platform from them and fills
// in the placeholders of endpoint addresses. A manifest offers its files either as a map of
// platforms or as a single url and signature at the top level, and the tests cover both forms
// through parsing and choosing. This entry is spliced into several manifests by closing the raw
// string, appending it and opening the next.
const std::string kEntry = R"({"url": "https://h.example/q.zip", "signature": "c2ln"})";

TEST(Manifest, ReadsAllFields) {
  const auto m = parse_manifest(R"({
    "version": "0.1.2-beta.1", "notes": "Fehler behoben", "pub_date": "2024-05-01T10:00:00Z",
    "platforms": {"linux-x86_64": )" +
                                kEntry + R"(, "windows-x86_64-nsis": {"url": "https://h.example/w.exe",
    "signature": "d2lu", "extra": 1}},
    "unknown": [1, 2, 3]})");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->version, "0.1.2-beta.1");
  EXPECT_EQ(m->parsed_version.pre_release, (std::vector<std::string>{"beta", "1"}));
  EXPECT_EQ(m->notes, "Fehler behoben");
  EXPECT_EQ(m->pub_date, "2024-05-01T10:00:00Z");
  ASSERT_TRUE(m->platforms);
  EXPECT_EQ(m->platforms->size(), 2u);
  EXPECT_EQ(m->platforms->at("windows-x86_64-nsis").url, "https://h.example/w.exe");
  EXPECT_EQ(m->platforms->at("windows-x86_64-nsis").signature, "d2lu");
  EXPECT_FALSE(m->file);

  const auto flat = parse_manifest(R"({"version": "1.0.0", "url": "https://h.example/q.run", "signature": "c2ln"})");
  ASSERT_TRUE(flat);
  EXPECT_FALSE(flat->platforms);
  EXPECT_EQ(flat->file->url, "https://h.example/q.run");
  EXPECT_FALSE(flat->pub_date);
  EXPECT_FALSE(flat->notes);
}

TEST(Manifest, FieldRules) {
  const std::pair<std::string, bool> cases[] = {
      {R"({"version": "0.1.2", "platforms": {"a": )" + kEntry + "}}", true},
      {R"({"version": "0.1.2", "platforms": {}})", true},  // valid, but offers nothing
      {R"({"version": "0.1.2", "url": "https://h.example/q", "signature": "s"})", true},
      {R"({"version": "0.1.2", "notes": null, "pub_date": null, "url": "https://h.example/q", "signature": "s"})",
       true},
      {R"({"version": "0.1.2", "platforms": {"a": )" + kEntry + R"(}, "url": 5, "signature": false})", true},
      {R"({"version": "0.1.2", "pub_date": "2024-05-01T10:00:00.5+02:00", "url": "http://h.example/q", "signature": "s"})",
       true},
      {R"({"version": "0.1.2", "pub_date": "2024-05-01", "url": "https://h.example/q", "signature": "s"})", false},
      {R"({"version": "0.1.2", "pub_date": "2024-05-01T10:00:00", "url": "https://h.example/q", "signature": "s"})",
       false},
      {R"({"version": "0.1.2", "pub_date": 1714557600, "url": "https://h.example/q", "signature": "s"})", false},
      {R"({"version": "0.1.2", "notes": ["x"], "url": "https://h.example/q", "signature": "s"})", false},
      {R"({"version": "0.1.2", "url": "https://h.example/q"})", false},  // no platforms, no signature
      {R"({"version": "0.1.2", "signature": "s"})", false},
      {R"({"version": "0.1.2", "url": "https://h.example/q", "signature": null})", false},
      {R"({"version": "0.1.2", "url": "kein url", "signature": "s"})", false},
      {R"({"version": "0.1.2", "url": "/relative/q", "signature": "s"})", false},
      {R"({"version": "0.1.2", "platforms": {"a": {"url": "https://h.example/q"}}})", false},
      {R"({"version": "0.1.2", "platforms": {"a": {"signature": "s"}}})", false},
      {R"({"version": "0.1.2", "platforms": {"a": {"url": "https://h.example/q", "signature": 1}}})", false},
      {R"({"version": "0.1.2", "platforms": {"a": "https://h.example/q"}})", false},
      {R"({"version": "0.1.2", "platforms": [)" + kEntry + "]}", false},
      {R"({"version": "v0.1.2", "url": "https://h.example/q", "signature": "s"})", false},
      {R"({"version": "0.1", "url": "https://h.example/q", "signature": "s"})", false},
      {R"({"version": 2, "url": "https://h.example/q", "signature": "s"})", false},
      {R"({"url": "https://h.example/q", "signature": "s"})", false},
      {R"(["version", "0.1.2"])", false},
      {"not json", false},
      {"", false},
      {R"({"version": "0.1.2", "url": "https://h.example/q", "signature": "s")", false},
  };
  for (const auto& [json, valid] : cases) EXPECT_EQ(parse_manifest(json).has_value(), valid) << json;
}

TEST(Manifest, ChoosesThePlatformEntry) {
  const auto keys = platform_keys("linux", "x86_64", "elf");
  // The most specific key comes first, and the choice below relies on that order.
  EXPECT_EQ(keys, (std::vector<std::string>{"linux-x86_64-elf", "linux-x86_64"}));
  // Ends the url with the entry's own name, so the chosen url tells which entry was taken.
  const auto entry = [](const char* name) {
    return std::string(R"(")") + name + R"(": {"url": "https://h.example/)" + name + R"(", "signature": "s"})";
  };
  // The second and third case hold the same two entries in opposite order and expect the same
  // result: the order of the keys decides, not that of the manifest. An entry for another package
  // type, such as linux-x86_64-deb, is no substitute.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"{" + entry("linux-x86_64") + "}", "https://h.example/linux-x86_64"},
      {"{" + entry("linux-x86_64") + "," + entry("linux-x86_64-elf") + "}", "https://h.example/linux-x86_64-elf"},
      {"{" + entry("linux-x86_64-elf") + "," + entry("linux-x86_64") + "}", "https://h.example/linux-x86_64-elf"},
      {"{" + entry("windows-x86_64-nsis") + "," + entry("windows-x86_64") + "," + entry("linux-aarch64") + "}",
       std::nullopt},
      {"{" + entry("linux-x86_64-deb") + "}", std::nullopt},
      {"{}", std::nullopt},
  };
  for (const auto& [platforms, url] : cases) {
    const auto m = parse_manifest(R"({"version": "0.1.2", "platforms": )" + platforms + "}");
    // An empty platforms map still parses, so finding no file is left to choose_update_file.
    ASSERT_TRUE(m) << platforms;
    const auto file = choose_update_file(*m, keys);
    // Turned into an optional url so that finding no file can be compared as well.
    EXPECT_EQ(file ? std::optional(file->url) : std::nullopt, url) << platforms;
  }
  const auto flat = parse_manifest(R"({"version": "0.1.2", "url": "https://h.example/q", "signature": "s"})");
  // A flat manifest names no platform, so its file is returned whatever the keys are.
  EXPECT_EQ(choose_update_file(*flat, keys)->url, "https://h.example/q");
}

TEST(Manifest, EndpointPlaceholders) {
  // Placeholders are recognised with plain braces and with percent-encoded ones, in the path as
  // well as in the query: %7B%7Barch%7D%7D becomes x86_64. An unknown name stays exactly as
  // written in either form, and an address without placeholders comes back unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"https://h.example/downloads/desktop/latest.json", "https://h.example/downloads/desktop/latest.json"},
      {"https://h.example/%7B%7Btarget%7D%7D/%7B%7Barch%7D%7D/%7B%7Bcurrent_version%7D%7D",
       "https://h.example/linux/x86_64/0.1.1"},
      {"https://h.example/u?t={{target}}&k={{bundle_type}}&v={{current_version}}",
       "https://h.example/u?t=linux&k=elf&v=0.1.1"},
      {"https://h.example/%7B%7Bbundle_type%7D%7D?a={{arch}}", "https://h.example/elf?a=x86_64"},
      {"https://h.example/{{unknown}}/%7B%7Bunknown%7D%7D", "https://h.example/{{unknown}}/%7B%7Bunknown%7D%7D"},
  };
  for (const auto& [address, expected] : cases)
    EXPECT_EQ(replace_placeholders(address, "0.1.1", "linux", "x86_64", "elf"), expected) << address;
}

}  // namespace
}  // namespace qv::update
