#include "web/url.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

using namespace std::string_view_literals;

namespace {

// One row: the input and either the expected scheme, host and href, or failure.
struct Row {
  std::string_view input;
  bool ok;
  std::string_view scheme;
  std::string_view host;
  std::string_view href;
};

Row ok(std::string_view input, std::string_view scheme, std::string_view host, std::string_view href) {
  return {input, true, scheme, host, href};
}

Row fails(std::string_view input) {
  return {input, false, {}, {}, {}};
}

std::string printable(std::string_view s) {
  std::string out;
  for (char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b >= 0x7f) {
      static constexpr char digits[] = "0123456789abcdef";
      out += "\\x";
      out += digits[b >> 4];
      out += digits[b & 0xf];
    } else {
      out += c;
    }
  }
  return out;
}

void check(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE("input: \"" + printable(row.input) + "\"");
    const auto url = qv::parse_url(row.input);
    if (!row.ok) {
      EXPECT_FALSE(url.has_value()) << "parsed as " << (url ? url->href : "");
      continue;
    }
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->scheme, row.scheme);
    EXPECT_EQ(url->host, row.host);
    EXPECT_EQ(url->href, row.href);
  }
}

TEST(ParseUrl, StripsSurroundingControlsAndRemovesTabsAndNewlines) {
  check({
      ok("  http://example.com/  ", "http", "example.com", "http://example.com/"),
      ok("\x00\x1f http://a/\x00\x01 "sv, "http", "a", "http://a/"),
      ok("ht\ttp://a/b", "http", "a", "http://a/b"),
      ok("http:\n//a\r\n.com/p\tq", "http", "a.com", "http://a.com/pq"),
      ok("about:bl\nank", "about", "", "about:blank"),
      ok("javascript:alert(1)   ", "javascript", "", "javascript:alert(1)"),
      ok("http://a/b\0c"sv, "http", "a", "http://a/b%00c"),
      fails(""),
      fails(" \t\n"),
      fails("\x00"sv),
  });
}

TEST(ParseUrl, Schemes) {
  check({
      ok("HTTP://EXAMPLE.COM/", "http", "example.com", "http://example.com/"),
      ok("HtTpS://a/", "https", "a", "https://a/"),
      ok("a+b-c.d://x", "a+b-c.d", "x", "a+b-c.d://x"),
      ok("Web+Demo:x", "web+demo", "", "web+demo:x"),
      fails("1http://a/"),
      fails("+x:y"),
      fails("a_b://x"),
      fails("ä://x"),
      fails("//a/b"),
      fails("/a"),
      fails("example.com"),
      fails(":"),
  });
}

TEST(ParseUrl, SpecialSchemesNeedAHostAndTakeBackslashes) {
  check({
      ok("http:example.com", "http", "example.com", "http://example.com/"),
      ok("http:/example.com", "http", "example.com", "http://example.com/"),
      ok("http:\\\\example.com\\a\\b", "http", "example.com", "http://example.com/a/b"),
      ok("https:///\\//a", "https", "a", "https://a/"),
      ok("ws:a", "ws", "a", "ws://a/"),
      ok("http://a?x", "http", "a", "http://a/?x"),
      ok("http://a#x", "http", "a", "http://a/#x"),
      fails("sc://a\\b/c"),
      ok("sc://a/b\\c", "sc", "a", "sc://a/b\\c"),
      fails("http:"),
      fails("http://"),
      fails("http:///"),
      fails("http://?x"),
      fails("https://#x"),
  });
}

TEST(ParseUrl, DefaultPortsAndPortParsing) {
  check({
      ok("http://a:80/", "http", "a", "http://a/"),
      ok("https://a:443", "https", "a", "https://a/"),
      ok("https://a:80", "https", "a", "https://a:80/"),
      ok("ws://a:80", "ws", "a", "ws://a/"),
      ok("wss://a:443", "wss", "a", "wss://a/"),
      ok("ftp://a:21", "ftp", "a", "ftp://a/"),
      ok("ftp://a:22", "ftp", "a", "ftp://a:22/"),
      ok("http://a:00080/", "http", "a", "http://a/"),
      ok("http://a:0/", "http", "a", "http://a:0/"),
      ok("http://a:65535", "http", "a", "http://a:65535/"),
      ok("http://a:/x", "http", "a", "http://a/x"),
      ok("http://a:", "http", "a", "http://a/"),
      ok("foo://a:80", "foo", "a", "foo://a:80"),
      ok("http://[::1]:8080/", "http", "[::1]", "http://[::1]:8080/"),
      fails("http://a:65536"),
      fails("http://a:99999999999999999999999"),
      fails("http://a:1a"),
      fails("http://a: 1"),
      fails("http://a:+1"),
      fails("http://a:-1"),
      fails("http://:80"),
      fails("foo://:80"),
      fails("file://a:80/"),
  });
}

TEST(ParseUrl, Userinfo) {
  check({
      ok("http://user:pass@a/", "http", "a", "http://user:pass@a/"),
      ok("http://user:@a/", "http", "a", "http://user@a/"),
      ok("http://:pass@a/", "http", "a", "http://:pass@a/"),
      ok("http://:@a/", "http", "a", "http://a/"),
      ok("http://a:b:c@d/", "http", "d", "http://a:b%3Ac@d/"),
      ok("http://a@b@c/", "http", "c", "http://a%40b@c/"),
      ok("http://a b:c\"d@e/", "http", "e", "http://a%20b:c%22d@e/"),
      ok("http://ü:ö@a/", "http", "a", "http://%C3%BC:%C3%B6@a/"),
      ok("http://we;ird=/?x@a", "http", "we;ird=", "http://we;ird=/?x@a"),
      ok("http://[x]^|`{}:@a", "http", "a", "http://%5Bx%5D%5E%7C%60%7B%7D@a/"),
      ok("https://evil.example\\@quarvel.localhost/", "https", "evil.example",
         "https://evil.example/@quarvel.localhost/"),
      ok("https://quarvel.localhost@evil.example/", "https", "evil.example", "https://quarvel.localhost@evil.example/"),
      ok("sc://u:p@h/", "sc", "h", "sc://u:p@h/"),
      fails("http://@/"),
      fails("http://a@/"),
      fails("http://a@"),
      fails("file://a@b/"),
  });
}

TEST(ParseUrl, Ipv4Hosts) {
  check({
      ok("http://127.0.0.1/", "http", "127.0.0.1", "http://127.0.0.1/"),
      ok("http://127.1/", "http", "127.0.0.1", "http://127.0.0.1/"),
      ok("http://2130706433/", "http", "127.0.0.1", "http://127.0.0.1/"),
      ok("http://0x7f000001/", "http", "127.0.0.1", "http://127.0.0.1/"),
      ok("http://0X7F.1/", "http", "127.0.0.1", "http://127.0.0.1/"),
      ok("http://0177.0.0.1/", "http", "127.0.0.1", "http://127.0.0.1/"),
      ok("http://0x/", "http", "0.0.0.0", "http://0.0.0.0/"),
      ok("http://1.2.3.0x/", "http", "1.2.3.0", "http://1.2.3.0/"),
      ok("http://00/", "http", "0.0.0.0", "http://0.0.0.0/"),
      ok("http://1.2.3.4./", "http", "1.2.3.4", "http://1.2.3.4/"),
      ok("http://4294967295", "http", "255.255.255.255", "http://255.255.255.255/"),
      ok("http://1.1.65535", "http", "1.1.255.255", "http://1.1.255.255/"),
      ok("http://%31%32%37.0.0.1/", "http", "127.0.0.1", "http://127.0.0.1/"),
      ok("http://１２７.0.0.1/", "http", "127.0.0.1", "http://127.0.0.1/"),
      ok("file://127.1/x", "file", "127.0.0.1", "file://127.0.0.1/x"),
      // Not ending in a number: a domain, or an opaque host outside special schemes.
      ok("http://1.2.3.4../", "http", "1.2.3.4..", "http://1.2.3.4../"),
      ok("http://foo.09..", "http", "foo.09..", "http://foo.09../"),
      ok("http://1.a/", "http", "1.a", "http://1.a/"),
      ok("http://0x7f.0.0.0x1g", "http", "0x7f.0.0.0x1g", "http://0x7f.0.0.0x1g/"),
      ok("sc://127.1/", "sc", "127.1", "sc://127.1/"),
      fails("http://09/"),
      fails("http://08.1/"),
      fails("http://a.1/"),
      fails("http://foo.0x"),
      fails("http://1.2.3.4.5/"),
      fails("http://1..2/"),
      fails("http://4294967296"),
      fails("http://0x100000000"),
      fails("http://256.1.1.1"),
      fails("http://1.1.65536"),
      fails("http://999999999999999999999999/"),
  });
}

TEST(ParseUrl, Ipv6Hosts) {
  check({
      ok("http://[::]/", "http", "[::]", "http://[::]/"),
      ok("http://[0:0:0:0:0:0:0:1]", "http", "[::1]", "http://[::1]/"),
      ok("http://[1:0:0:2:0:0:0:3]", "http", "[1:0:0:2::3]", "http://[1:0:0:2::3]/"),
      ok("http://[1:0:0:0:2:0:0:3]", "http", "[1::2:0:0:3]", "http://[1::2:0:0:3]/"),
      ok("http://[1:0::]/", "http", "[1::]", "http://[1::]/"),
      ok("http://[1:2:3:4:5:6:0:8]", "http", "[1:2:3:4:5:6:0:8]", "http://[1:2:3:4:5:6:0:8]/"),
      ok("http://[1:0:0:2:0:0:3:4]", "http", "[1::2:0:0:3:4]", "http://[1::2:0:0:3:4]/"),
      ok("http://[::1:2:3:4:5:6:7]", "http", "[0:1:2:3:4:5:6:7]", "http://[0:1:2:3:4:5:6:7]/"),
      ok("http://[ABCD:EF01::]:8080/x", "http", "[abcd:ef01::]", "http://[abcd:ef01::]:8080/x"),
      ok("http://[0001:002::0003]", "http", "[1:2::3]", "http://[1:2::3]/"),
      ok("http://[::ffff:1.2.3.4]", "http", "[::ffff:102:304]", "http://[::ffff:102:304]/"),
      ok("http://[1:2:3:4:5:6:1.2.3.4]", "http", "[1:2:3:4:5:6:102:304]", "http://[1:2:3:4:5:6:102:304]/"),
      ok("sc://[1:2::]:99/", "sc", "[1:2::]", "sc://[1:2::]:99/"),
      ok("file://[::1]/x", "file", "[::1]", "file://[::1]/x"),
      fails("http://[1::2::3]"),
      fails("http://[1:2:3:4:5:6:7:8:9]"),
      fails("http://[1:2:3:4:5:6:7]"),
      fails("http://[12345::]"),
      fails("http://[:1]"),
      fails("http://[1:]"),
      fails("http://[::1"),
      fails("http://[]"),
      fails("http://[g::]"),
      fails("http://[::01.2.3.4]"),
      fails("http://[::1.2.3]"),
      fails("http://[::256.1.1.1]"),
      fails("http://[1:2:3:4:5:6:7:1.2.3.4]"),
      fails("http://[::1]x"),
      fails("http://[::%31]"),
      fails("sc://[::1"),
  });
}

TEST(ParseUrl, DomainsArePercentDecodedLowerCasedAndConverted) {
  check({
      ok("http://ExAmPlE.CoM/PaTh", "http", "example.com", "http://example.com/PaTh"),
      ok("http://exa%2Emple.org", "http", "exa.mple.org", "http://exa.mple.org/"),
      ok("https://quarvel%2elocalhost/", "https", "quarvel.localhost", "https://quarvel.localhost/"),
      ok("http://%41.com", "http", "a.com", "http://a.com/"),
      ok("http://a..b/", "http", "a..b", "http://a..b/"),
      ok("http://-a.com/", "http", "-a.com", "http://-a.com/"),
      ok("http://a_b.com", "http", "a_b.com", "http://a_b.com/"),
      ok("http://bücher.example/", "http", "xn--bcher-kva.example", "http://xn--bcher-kva.example/"),
      ok("http://BÜCHER.example/", "http", "xn--bcher-kva.example", "http://xn--bcher-kva.example/"),
      ok("http://straße.de/", "http", "xn--strae-oqa.de", "http://xn--strae-oqa.de/"),
      ok("http://%C3%BC.de/", "http", "xn--tda.de", "http://xn--tda.de/"),
      ok("http://XN--MNCHEN-3YA.DE/", "http", "xn--mnchen-3ya.de", "http://xn--mnchen-3ya.de/"),
      ok("http://ａｂｃ.com", "http", "abc.com", "http://abc.com/"),
      ok("http://a。b/", "http", "a.b", "http://a.b/"),
      ok("http://a\u00adb.com", "http", "ab.com", "http://ab.com/"),
      ok("http://☃.net/", "http", "xn--n3h.net", "http://xn--n3h.net/"),
      ok("http://münchen-.de/", "http", "xn--mnchen--n2a.de", "http://xn--mnchen--n2a.de/"),
      ok("http://אב.example/", "http", "xn--4dbc.example", "http://xn--4dbc.example/"),
      fails("http://%zz/"),
      fails("http://a%zz/"),
      fails("http://a%/"),
      fails("http://a%2fb/"),
      fails("http://a%00b/"),
      fails("http://%ff/"),
      fails("http://a b/"),
      fails("http://a<b/"),
      fails("http://a^b/"),
      fails("http://a|b/"),
      fails("http://a\x7f"
            "b/"),
      fails("http://[a]/"),
      fails("http://xn--a.com"),
      fails("http://xn--/"),
      fails("http://\u200d.com"),
      // Bidi rules: a right-to-left host whose labels break them is refused. (Node 20's
      // URL accepts the first three.)
      fails("http://\u0663.com/"),
      fails("http://1\u05d0.com/"),
      fails("http://a\u05d0.com/"),
      fails("http://\u05d0a.com/"),
      // An ACE label whose Punycode decodes to plain ASCII is invalid. (Node 20's URL
      // keeps it.)
      fails("http://xn--a-/"),
  });
}

TEST(ParseUrl, OpaqueHostsOfOtherSchemes) {
  check({
      ok("sc://ü/", "sc", "%C3%BC", "sc://%C3%BC/"),
      ok("sc://ÄÖÜ.Example/", "sc", "%C3%84%C3%96%C3%9C.Example", "sc://%C3%84%C3%96%C3%9C.Example/"),
      ok("sc://%/", "sc", "%", "sc://%/"),
      ok("sc://a%zz/", "sc", "a%zz", "sc://a%zz/"),
      ok("sc://a%20b/", "sc", "a%20b", "sc://a%20b/"),
      ok("sc://a\x01"
         "b/",
         "sc", "a%01b", "sc://a%01b/"),
      ok("sc://\x7f/", "sc", "%7F", "sc://%7F/"),
      ok("sc://", "sc", "", "sc://"),
      ok("sc:///", "sc", "", "sc:///"),
      ok("sc://x?y", "sc", "x", "sc://x?y"),
      fails("sc://a b/"),
      fails("sc://a^b/"),
      fails("sc://a|b/"),
      fails("sc://a<b"),
      fails("sc://a]b"),
  });
}

TEST(ParseUrl, PathsAndDotSegments) {
  check({
      ok("http://a/b/./c", "http", "a", "http://a/b/c"),
      ok("http://a/b/../c", "http", "a", "http://a/c"),
      ok("http://a/b/..", "http", "a", "http://a/"),
      ok("http://a/b/.", "http", "a", "http://a/b/"),
      ok("http://a/%2e/b", "http", "a", "http://a/b"),
      ok("http://a/%2E%2e/b", "http", "a", "http://a/b"),
      ok("http://a/.%2e/b", "http", "a", "http://a/b"),
      ok("http://a/b/%2e%2E", "http", "a", "http://a/"),
      ok("http://a/...", "http", "a", "http://a/..."),
      ok("http://a/b/c/../../../../d", "http", "a", "http://a/d"),
      ok("http://a\\b\\..\\c", "http", "a", "http://a/c"),
      ok("http://a//b//", "http", "a", "http://a//b//"),
      ok("http://a/ b/\"<>`{}^|", "http", "a", "http://a/%20b/%22%3C%3E%60%7B%7D^|"),
      ok("http://a/ä/€/😀", "http", "a", "http://a/%C3%A4/%E2%82%AC/%F0%9F%98%80"),
      ok("http://a/%zz", "http", "a", "http://a/%zz"),
      ok("http://a/\x01\x1f\x7f"
         "x",
         "http", "a", "http://a/%01%1F%7Fx"),
      ok("sc://a/b/../c", "sc", "a", "sc://a/c"),
      ok("sc://a/b/..", "sc", "a", "sc://a/"),
      // A final ".." on an already empty path of a non-special URL adds no segment.
      ok("sc://a/..", "sc", "a", "sc://a"),
      ok("sc://a/b/../..", "sc", "a", "sc://a"),
      ok("sc:/..", "sc", "", "sc:"),
      // An empty path list serialises like an empty opaque path; the address reads back the same.
      ok("hhTtp:/..?\xF8-", "hhttp", "", "hhttp:?%EF%BF%BD-"),
      ok("hhttp:?%EF%BF%BD-", "hhttp", "", "hhttp:?%EF%BF%BD-"),
      ok("sc:/a/..", "sc", "", "sc:/"),
      ok("sc:/.", "sc", "", "sc:/"),
      ok("foo:/.//p", "foo", "", "foo:/.//p"),
      ok("foo:/..//p", "foo", "", "foo:/.//p"),
      ok("foo:/a/../..//b", "foo", "", "foo:/.//b"),
      ok("foo://", "foo", "", "foo://"),
      ok("foo:///", "foo", "", "foo:///"),
  });
}

TEST(ParseUrl, FileUrlsAndDriveLetters) {
  check({
      ok("file:", "file", "", "file:///"),
      ok("file:/", "file", "", "file:///"),
      ok("file://", "file", "", "file:///"),
      ok("file:////x", "file", "", "file:////x"),
      ok("file://localhost/x", "file", "", "file:///x"),
      ok("file://LOCALHOST/x", "file", "", "file:///x"),
      ok("file://loc%61lhost/x", "file", "", "file:///x"),
      ok("file://host/x", "file", "host", "file://host/x"),
      ok("file://host/C|/x", "file", "host", "file://host/C:/x"),
      ok("file://C|/x", "file", "", "file:///C:/x"),
      ok("file:C|/x", "file", "", "file:///C:/x"),
      ok("file:///C:/../..", "file", "", "file:///C:/"),
      ok("file:C|/x/../../..", "file", "", "file:///C:/"),
      ok("file:///c:/a/../../b", "file", "", "file:///c:/b"),
      ok("file:///C|?q", "file", "", "file:///C:?q"),
      ok("file:///x/C|", "file", "", "file:///x/C|"),
      ok("file:\\\\x\\y", "file", "x", "file://x/y"),
      ok("file:?q", "file", "", "file:///?q"),
      ok("FILE:///X", "file", "", "file:///X"),
      ok("file://ü/", "file", "xn--tda", "file://xn--tda/"),
      // A lone first segment that starts like a drive letter survives "..".
      ok("file:/a:b/..", "file", "", "file:///a:b/"),
      fails("file://a b/"),
      fails("file://[::1/"),
  });
}

TEST(ParseUrl, OpaquePaths) {
  check({
      ok("mailto:someone@example.com", "mailto", "", "mailto:someone@example.com"),
      ok("MAILTO:X@Y?subject=Hallo Welt", "mailto", "", "mailto:X@Y?subject=Hallo%20Welt"),
      ok("tel:+49 30 1234567", "tel", "", "tel:+49 30 1234567"),
      ok("geo:52.52,13.40?z=12", "geo", "", "geo:52.52,13.40?z=12"),
      ok("maps:q=Berlin", "maps", "", "maps:q=Berlin"),
      ok("javascript:alert(1)", "javascript", "", "javascript:alert(1)"),
      ok("data:text/html,<b>x</b>#frag", "data", "", "data:text/html,<b>x</b>#frag"),
      ok("data:,a b ?c d#e f", "data", "", "data:,a b ?c%20d#e%20f"),
      ok("data:\x7f\u00e4\x01"
         "x",
         "data", "", "data:%7F%C3%A4%01x"),
      ok("blob:https://quarvel.localhost/1234", "blob", "", "blob:https://quarvel.localhost/1234"),
      ok("sc:\\\\x\\y", "sc", "", "sc:\\\\x\\y"),
      ok("x:", "x", "", "x:"),
  });
}

TEST(ParseUrl, AboutAddresses) {
  check({
      ok("about:blank", "about", "", "about:blank"),
      ok("ABOUT:BLANK", "about", "", "about:BLANK"),
      ok("About:blank", "about", "", "about:blank"),
      ok("about:blank#x", "about", "", "about:blank#x"),
      ok("about:blank?x", "about", "", "about:blank?x"),
      ok("about:blank?", "about", "", "about:blank?"),
      ok("about:blank#", "about", "", "about:blank#"),
      ok("about:srcdoc", "about", "", "about:srcdoc"),
      ok("about:", "about", "", "about:"),
      ok(" about:blank\x00"sv, "about", "", "about:blank"),
      ok("about://blank", "about", "blank", "about://blank"),
  });
}

TEST(ParseUrl, QueriesAndFragments) {
  check({
      ok("http://a/?q r", "http", "a", "http://a/?q%20r"),
      ok("http://a/?ä=ö&€", "http", "a", "http://a/?%C3%A4=%C3%B6&%E2%82%AC"),
      ok("http://a/?a'b", "http", "a", "http://a/?a%27b"),
      ok("sc://a/?a'b", "sc", "a", "sc://a/?a'b"),
      ok("http://a/?\"<>`{}", "http", "a", "http://a/?%22%3C%3E`{}"),
      ok("http://a/??#?#", "http", "a", "http://a/??#?#"),
      ok("http://a/# x`y\"<>{}", "http", "a", "http://a/#%20x%60y%22%3C%3E{}"),
      ok("http://a/#😀", "http", "a", "http://a/#%F0%9F%98%80"),
      ok("http://a/?\x01#\x01x", "http", "a", "http://a/?%01#%01x"),
      ok("http://a/?%zz#%zz", "http", "a", "http://a/?%zz#%zz"),
  });
}

TEST(ParseUrl, InvalidUtf8IsReadAsReplacementCharacters) {
  check({
      ok("http://a/\xff", "http", "a", "http://a/%EF%BF%BD"),
      ok("http://a/?\xc3", "http", "a", "http://a/?%EF%BF%BD"),
      ok("http://a/#\xe2\x82", "http", "a", "http://a/#%EF%BF%BD"),
      ok("http://a/\xed\xa0\x80", "http", "a", "http://a/%EF%BF%BD%EF%BF%BD%EF%BF%BD"),
      ok("sc://\xc0\xaf/", "sc", "%EF%BF%BD%EF%BF%BD", "sc://%EF%BF%BD%EF%BF%BD/"),
      fails("http://a\xff/"),
  });
}

TEST(ParseUrl, ComponentsOfTheResult) {
  const auto url = qv::parse_url("HTTPS://us%65r:p@ss@Quarvel.LOCALHOST:8443/a/./b/../c?x=1#frag");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->scheme, "https");
  EXPECT_EQ(url->username, "us%65r");
  EXPECT_EQ(url->password, "p%40ss");
  EXPECT_TRUE(url->has_host);
  EXPECT_EQ(url->host, "quarvel.localhost");
  EXPECT_EQ(url->port, 8443);
  EXPECT_EQ(url->path, "/a/c");
  EXPECT_FALSE(url->opaque_path);
  EXPECT_EQ(url->query, "x=1");
  EXPECT_EQ(url->fragment, "frag");
  EXPECT_EQ(url->href, "https://us%65r:p%40ss@quarvel.localhost:8443/a/c?x=1#frag");

  const auto blank = qv::parse_url("about:blank");
  ASSERT_TRUE(blank.has_value());
  EXPECT_FALSE(blank->has_host);
  EXPECT_TRUE(blank->opaque_path);
  EXPECT_EQ(blank->path, "blank");
  EXPECT_FALSE(blank->query.has_value());
  EXPECT_FALSE(blank->fragment.has_value());
  EXPECT_FALSE(blank->port.has_value());

  const auto empty_parts = qv::parse_url("sc://h?#");
  ASSERT_TRUE(empty_parts.has_value());
  EXPECT_TRUE(empty_parts->has_host);
  EXPECT_EQ(empty_parts->path, "");
  EXPECT_EQ(empty_parts->query, "");
  EXPECT_EQ(empty_parts->fragment, "");

  const auto default_port = qv::parse_url("http://a:80/");
  ASSERT_TRUE(default_port.has_value());
  EXPECT_FALSE(default_port->port.has_value());
}

TEST(ParseUrl, SpecialSchemeList) {
  for (std::string_view s : {"http", "https", "ws", "wss", "ftp", "file"}) {
    EXPECT_TRUE(qv::is_special_scheme(s)) << s;
  }
  for (std::string_view s : {"HTTP", "about", "mailto", "quarvel", "blob", "gopher", ""}) {
    EXPECT_FALSE(qv::is_special_scheme(s)) << s;
  }
}

TEST(ParseUrl, HrefParsesToItself) {
  // The serialisation is a fixed point: parsing href again changes nothing.
  for (std::string_view input :
       {"HTTP://A:80/b/../c?d e#f g", "http://[1:0:0:2:0:0:0:3]:8/", "file:C|/x/..", "sc:/..//p", "foo:/.//p",
        "http://0x7f.1/%2e%2E/", "mailto:a b?c d#e f", "http://ü:ö@bücher.example/ä?ö#ü", "sc://ÄÖ/x?'#`"}) {
    const auto first = qv::parse_url(input);
    ASSERT_TRUE(first.has_value()) << input;
    const auto second = qv::parse_url(first->href);
    ASSERT_TRUE(second.has_value()) << first->href;
    EXPECT_EQ(second->href, first->href) << input;
  }
}

}  // namespace
