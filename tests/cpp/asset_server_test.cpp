/*
 * Drives the path from an address to a reply: asset_path turns the address into a decoded path,
 * AssetServer looks it up in a table of Brotli-compressed entries, and content_type_for and
 * sniff_content_type supply the type. Most server tests use a Fixture with a few small files,
 * while EmbeddedTable runs against the table built into the executable. The ContentPolicy tests
 * compare the assembled policy string and recompute its script hashes with libsodium.
 */
#include "assets/asset_server.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <sodium.h>

#include <set>

#include "app/build_config.h"
#include "app/config.h"
#include "assets/content_type.h"
#include "web/percent.h"

namespace qv {
namespace {

// Quality 5 with a 22-bit window. `size` goes in as the capacity of `out` and comes back as the
// number of bytes written.
std::string compress(std::string_view data) {
  size_t size = BrotliEncoderMaxCompressedSize(data.size()) + 64;
  std::string out(size, '\0');
  EXPECT_TRUE(BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, data.size(),
                                    reinterpret_cast<const uint8_t*>(data.data()), &size,
                                    reinterpret_cast<uint8_t*>(out.data())));
  // Cuts off the unused zero bytes, which would otherwise follow the Brotli stream in the table
  // entry.
  out.resize(size);
  return out;
}

// The eight signature bytes and some filler: enough to be recognised by its beginning, not a
// picture that could be decoded.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "rest";

// A small table shaped like the real one.
struct Fixture {
  std::vector<std::pair<std::string, std::string>> files{
      {"/index.html", "<!doctype html><title>frame</title>"},
      {"/app.js", "start();"},
      {"/app.css", "body{}"},
      {"/fonts/Noto Sans Regular/0-255.pbf", std::string("\x0a\x12glyphs", 8)},
      {"/bilder/logo.png", kPng},
      {"/bilder/logo.svg", kPng},  // an svg path is never sniffed
      {"/hilfe/index.html", "<p>hilfe</p>"},
      {"/daten.json", "{}"},
      {"/grüße.txt", "hallo"},
  };
  std::vector<std::string> compressed;
  std::vector<EmbeddedAsset> table;
  // Two loops on purpose: the table is built only once `compressed` has stopped growing, so
  // nothing in it can refer to a string that a reallocation has moved.
  Fixture() {
    for (const auto& f : files) compressed.push_back(compress(f.second));
    for (size_t i = 0; i < files.size(); ++i) table.push_back({files[i].first, compressed[i]});
  }
};

constexpr const char* kOrigin = "quarvel://localhost";
constexpr const char* kPolicy = "default-src 'self'";

std::string header(const HttpResponse& r, std::string_view name) {
  for (const auto& h : r.headers)
    if (h.name == name) return h.value;
  return "<none>";
}

// An address without an entry of its own still gets a page: /hilfe reaches /hilfe/index.html, and
// /karte, for which nothing fits, ends at /index.html. Query, fragment, scheme and host play no
// part in the lookup.
TEST(AssetServer, AnswersByTheFourCandidatesInOrder) {
  const Fixture f;
  const AssetServer server(f.table, kOrigin, kPolicy);
  struct Case {
    const char* address;
    const char* body;
    const char* type;
    // Whether the policy header is expected. It does not follow the reported type: the 0-255 glyph
    // range is typed text/html and goes without, while /fehlt.json is typed application/json and
    // has it, since its body is the frame page.
    bool policy;
  } cases[] = {
      {"quarvel://localhost/", "<!doctype html><title>frame</title>", "text/html", true},
      {"quarvel://localhost", "<!doctype html><title>frame</title>", "text/html", true},
      {"quarvel://localhost/index.html?x=1#y", "<!doctype html><title>frame</title>", "text/html", true},
      {"quarvel://localhost/app.js", "start();", "text/javascript", false},
      {"quarvel://localhost/app.js/", "start();", "text/javascript", false},
      {"quarvel://localhost/app.css?v=2", "body{}", "text/css", false},
      {"quarvel://localhost/fonts/Noto%20Sans%20Regular/0-255.pbf", "\x0a\x12glyphs", "text/html", false},
      // Not in the table: the frame page, typed by the requested path's extension.
      {"quarvel://localhost/fonts/Noto%20Sans%20Regular/768-1023.pbf", "<!doctype html><title>frame</title>",
       "text/html", true},
      {"quarvel://localhost/karte", "<!doctype html><title>frame</title>", "text/html", true},
      {"quarvel://localhost/vendor/", "<!doctype html><title>frame</title>", "text/html", true},
      {"quarvel://localhost/fehlt.json", "<!doctype html><title>frame</title>", "application/json", true},
      {"quarvel://localhost/hilfe", "<p>hilfe</p>", "text/html", true},
      {"quarvel://localhost/hilfe/", "<p>hilfe</p>", "text/html", true},
      {"quarvel://localhost/index", "<!doctype html><title>frame</title>", "text/html", true},
      {"quarvel://localhost/daten.json", "{}", "application/json", false},
      {"quarvel://localhost/gr%C3%BC%C3%9Fe.txt", "hallo", "text/plain", false},
      {"/app.css", "body{}", "text/css", false},
      {"http://quarvel.localhost:4711/app.js?x#y", "start();", "text/javascript", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    const auto r = server.answer(c.address);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, c.body);
    EXPECT_EQ(r.content_type, c.type);
    EXPECT_EQ(header(r, "Content-Security-Policy"), c.policy ? kPolicy : "<none>");
    // Expected on every row with the configured value, even for the http address with another host
    // and for the bare path, so it is not derived from the request.
    EXPECT_EQ(header(r, "Access-Control-Allow-Origin"), kOrigin);
  }
}

// Both entries hold the same PNG bytes, so the two types can differ only through the path: for
// .svg the extension stands, whatever the body begins with.
TEST(AssetServer, SignatureWinsOverExtensionExceptForSvg) {
  const Fixture f;
  const AssetServer server(f.table, kOrigin, kPolicy);
  EXPECT_EQ(server.answer("/bilder/logo.png").content_type, "image/png");
  EXPECT_EQ(server.answer("/bilder/logo.svg").content_type, "image/svg+xml");
}

TEST(AssetServer, HostileAddressesGetTheFramePage) {
  const Fixture f;
  const AssetServer server(f.table, kOrigin, kPolicy);
  const std::string frame = "<!doctype html><title>frame</title>";
  // Strings rather than literals, because "/a\0b" with its length keeps the NUL that a plain C
  // string would end at. /app.js%00.png decodes to a NUL as well; were the path cut there, the
  // body would be that of /app.js.
  for (const std::string& address : std::vector<std::string>{
           "/%", "/%zz", "/%C3", "/%C3%28", "/%FF%FE", "/..", "/../../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd",
           "/app.js%00.png", std::string("/a\0b", 4), "/" + std::string(100000, 'a'), "//", "?", "#",
           "quarvel://localhost/%ED%A0%80", "/vendor/../app.js/.."}) {
    // One address is 100001 characters long, so the trace shows only its beginning.
    SCOPED_TRACE(address.substr(0, 60));
    const auto r = server.answer(address);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, frame);
  }
}

// With no /index.html the last fallback is missing too. The answer is then status 500 in plain
// text, naming the decoded path without leading slash or query, and it carries neither the policy
// nor the origin header.
TEST(AssetServer, WithoutFramePageAnswersNotFound) {
  const std::string js = compress("x");
  const EmbeddedAsset only[] = {{"/app.js", js}};
  const AssetServer server(only, kOrigin, kPolicy);
  const auto r = server.answer("quarvel://localhost/karte%20neu?x");
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(r.content_type, "text/plain");
  EXPECT_EQ(r.body, "asset not found: karte neu");
  EXPECT_TRUE(r.headers.empty());
}

// One trailing slash is dropped, not all of them: "/a//" gives "a/". An empty result becomes
// index.html. Malformed escapes such as %zz stay as written, while bytes that are not UTF-8 become
// U+FFFD: E2 82 is a valid beginning and gives one, but ED A0 80 gives three because A0 may not
// follow ED.
TEST(AssetPath, DecodesAsUtf8WithReplacement) {
  struct Case {
    const char* address;
    const char* path;
  } cases[] = {
      {"", "index.html"},
      {"/", "index.html"},
      {"quarvel://localhost", "index.html"},
      {"/a/b/", "a/b"},
      {"/a//", "a/"},
      {"/a%20b", "a b"},
      {"/%C3%A4", "\xC3\xA4"},
      {"/%E2%82%AC", "\xE2\x82\xAC"},
      {"/%C3", "\xEF\xBF\xBD"},                                               // truncated sequence
      {"/%C3%28", "\xEF\xBF\xBD("},                                           // bad continuation
      {"/%C0%AF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                // overlong
      {"/%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                 // surrogate
      {"/%F4%90%80%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
      {"/%E2%82", "\xEF\xBF\xBD"},                                            // maximal subpart: one replacement
      {"/%zz%4", "%zz%4"},
      {"/x?a=%20#f", "x"},
      {"/x#a?b", "x"},
      // A bare path loses its whole first character, never part of one (found by fuzzing).
      {"\xDB/apps/\xBFs", "/apps/\xEF\xBF\xBDs"},
      {"\xC3\xA4"
       "b",
       "b"},
  };
  for (const auto& c : cases) EXPECT_EQ(asset_path(c.address), c.path) << c.address;
}

TEST(ContentType, ExtensionTable) {
  struct Case {
    const char* path;
    const char* type;
  } cases[] = {
      {"/a.html", "text/html"},
      {"/a.css", "text/css"},
      {"/a.less", "text/css"},
      {"/a.sass", "text/css"},
      {"/a.styl", "text/css"},
      {"/a.js", "text/javascript"},
      {"/a.mjs", "text/javascript"},
      {"/a.json", "application/json"},
      {"/a.jsonld", "application/ld+json"},
      {"/a.csv", "text/csv"},
      {"/a.svg", "image/svg+xml"},
      {"/a.ico", "image/vnd.microsoft.icon"},
      {"/a.txt", "text/plain"},
      {"/a.rtf", "application/rtf"},
      {"/a.mp4", "video/mp4"},
      {"/a.bin", "application/octet-stream"},
      {"/a.pbf", "text/html"},
      {"/karte", "text/html"},
      {"/a.JS", "text/html"},
      {"/v1.2/karte", "text/html"},
  };
  // "plain text" matches no signature, so the type comes from the path alone. Extensions are
  // compared by case, and one that is not known, like .pbf or .JS, yields text/html, as does a
  // path without any.
  for (const auto& c : cases) EXPECT_EQ(content_type_for(c.path, "plain text"), c.type) << c.path;
}

TEST(ContentType, Signatures) {
  using namespace std::string_literals;
  struct Case {
    // Written with the s suffix because several samples contain NUL bytes: as a C string the RIFF
    // ones would end after five bytes.
    std::string bytes;
    // Empty means that no signature was recognised. For RIFF both the first four bytes and those
    // at offset 8 count: WEBP and WAVE give different types, and WEBP behind XXXX gives none.
    const char* type;
  } cases[] = {
      {kPng, "image/png"},
      {"\xFF\xD8\xFF\xE0"s, "image/jpeg"},
      {"GIF89a..."s, "image/gif"},
      {"RIFF\x10\0\0\0WEBPVP8 "s, "image/webp"},
      {"RIFF\x10\0\0\0WAVEfmt "s, "audio/x-wav"},
      {"XXXX\x10\0\0\0WEBPVP8 "s, ""},
      {"wOF2\0\1\0\0"s, "application/font-woff"},
      {"PK\x03\x04rest"s, "application/zip"},
      {"%PDF-1.7"s, "application/pdf"},
      {"\0\0\1\0\1\0"s, "image/x-icon"},
      {"/* maplibre */"s, ""},
      {"\x0a\x12Noto"s, ""},
      {""s, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(sniff_content_type(c.bytes), c.type) << c.bytes;
}

// The executable's own table holds exactly the front end, every entry readable.
TEST(EmbeddedTable, HoldsExactlyTheFrontEnd) {
  std::set<std::string> keys;
  for (const auto& asset : embedded_assets()) keys.insert(std::string(asset.key));
  std::set<std::string> expected{"/index.html",
                                 "/app.css",
                                 "/app.js",
                                 "/nav.js",
                                 "/nav-ui.js",
                                 "/karten.js",
                                 "/karte-icons.js",
                                 "/vendor/maplibre-gl.js",
                                 "/vendor/maplibre-gl.css",
                                 "/vendor/pmtiles.js",
                                 "/vendor/basemaps.js"};
  // Three stacks of four ranges add 12 keys to the 11 above, 23 in all. Keys hold plain spaces,
  // not %20. A file added to or removed from the front end has to be changed here as well.
  for (const char* stack : {"Noto Sans Regular", "Noto Sans Medium", "Noto Sans Italic"})
    for (const char* range : {"0-255", "256-511", "512-767", "8192-8447"})
      expected.insert(std::string("/fonts/") + stack + "/" + range + ".pbf");
  EXPECT_EQ(keys, expected);

  const AssetServer server(embedded_assets(), kOrigin, kPolicy);
  // A key that had no entry would be answered with the frame page and status 200, so it is the
  // comparison of the key sets above that shows an entry is there; this loop shows that it unpacks
  // to something.
  for (const auto& key : expected) {
    const auto r = server.answer(key);
    EXPECT_EQ(r.status, 200) << key;
    EXPECT_FALSE(r.body.empty()) << key;
  }
  EXPECT_NE(server.answer("/index.html").body.find("<html"), std::string::npos);
}

TEST(ContentPolicy, BuiltFromTheConfiguredHosts) {
  // Four different hosts, so that a swapped field shows in the text. img-src lists all four,
  // connect-src only the first two.
  const PolicyOrigins o{"https://server.example", "https://tiles.example", "https://upload.example",
                        "https://commons.example"};
  const std::string_view hashes[] = {"'sha256-AAA='", "'sha256-BBB='"};
  // Compared as a whole, so order and separators count. Browsers that know hash sources ignore
  // 'unsafe-inline' in script-src as soon as a hash stands beside it.
  EXPECT_EQ(content_policy(o, hashes),
            "default-src 'self'; "
            "img-src 'self' data: blob: https://tiles.example https://server.example https://upload.example "
            "https://commons.example; "
            "style-src 'self' 'unsafe-inline'; "
            "script-src 'self' 'unsafe-inline' blob: 'sha256-AAA=' 'sha256-BBB='; "
            "worker-src blob:; "
            "connect-src 'self' https://server.example https://tiles.example blob: data:; "
            "font-src 'self' data:; frame-src 'none'; object-src 'none'; base-uri 'self'; form-action 'none'");
  // Without hash sources 'unsafe-inline' goes, so inline scripts stay blocked either way.
  EXPECT_NE(content_policy(o, {}).find("script-src 'self' blob:;"), std::string::npos);
}

TEST(ContentPolicy, ConfiguredPolicyHashesTheInjectedScript) {
  const Config config = build_config();
  // Without this an empty list would let the loop pass having checked nothing.
  ASSERT_FALSE(injected_scripts().empty());
  for (const auto& script : injected_scripts()) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    // The browser hashes the exact text of an inline script, so the digest covers every byte of
    // the source; a changed space already gives another hash.
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(script.source.data()), script.source.size());
    // The length includes the terminating NUL: 32 digest bytes make 44 characters with padding,
    // hence 45.
    char base64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(base64, sizeof base64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
    EXPECT_EQ(script.hash_source, "'sha256-" + std::string(base64) + "'") << script.name;
    EXPECT_NE(config.content_policy.find(script.hash_source), std::string::npos) << script.name;
  }
  EXPECT_EQ(config.user_agent,
            "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
            "Chrome/130.0.0.0 Safari/537.36 Edg/130.0.0.0 QuarvelApp/" +
                std::string(build::kVersion) + " (Windows)");
}

}  // namespace
}  // namespace qv
