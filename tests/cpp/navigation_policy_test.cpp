#include "navigation/navigation_policy.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(NavigationPolicy, InternalAddresses) {
  struct Case {
    const char* address;
    bool internal;
  } cases[] = {
      {"quarvel://localhost/index.html", true},
      {"quarvel://localhost", true},
      {"QUARVEL://LOCALHOST/x?y#z", true},
      {"quarvel://nutzer:geheim@localhost/index.html", true},
      // A port is another origin, with storage of its own.
      {"quarvel://localhost:8080/x", false},
      {"quarvel://localhost:0/", false},
      {"quarvel://quarvel.localhost/", false},
      {"quarvel://example.com/", false},
      // The browser tests' asset host is any loopback listener to the window.
      {"http://quarvel.localhost/", false},
      {"http://quarvel.localhost:4711/app.js?x=1#f", false},
      {"https://quarvel.localhost/karte", false},
      {"https://quarvel.localhost:8443/konto?x#y", false},
      {"HTTP://Quarvel.LocalHost./", false},  // a trailing dot is another host name
      {"http://localhost/index.html", false},
      {"http://127.0.0.1/index.html", false},
      {"http://quarvel.localhost.evil.example/", false},
      {"http://evil.example/?quarvel.localhost", false},
      {"http://user@quarvel.localhost/", false},
      {"http://quarvel.localhost@evil.example/", false},
      {"ws://quarvel.localhost/", false},
      {"about:blank", true},
      {"ABOUT:blank", true},
      {"about:blank#x", false},
      {"about:blank?x", false},
      {"about:srcdoc", false},
      {"about:BLANK", false},
      {"blob:quarvel://localhost/1234", false},
      {"file:///etc/passwd", false},
      {"data:text/html,hi", false},
      {"javascript:alert(1)", false},
      {"index.html", false},
      {"", false},
      {"quarvel:", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_internal_address(c.address), c.internal) << c.address;
}

TEST(NavigationPolicy, AssetSchemePages) {
  struct Case {
    const char* address;
    bool asset_scheme;
  } cases[] = {
      {"quarvel://localhost/index.html", true},
      {"QUARVEL://LOCALHOST/index.html#karte", true},
      {"quarvel://localhost", true},
      {"quarvel://nutzer@localhost/index.html", true},
      {"quarvel://localhost:8080/x", false},
      {"quarvel://otherhost/index.html", false},
      {"quarvel://localhost.evil/index.html", false},
      // The host name other backends serve the front end under is a network page here.
      {"http://quarvel.localhost/index.html", false},
      {"http://quarvel.localhost:4711/index.html", false},
      {"https://quarvel.localhost/index.html", false},
      {"https://example.com/", false},
      {"about:blank", false},
      {"blob:quarvel://localhost/1234", false},
      {"file:///index.html", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_asset_scheme_page(c.address), c.asset_scheme) << c.address;
}

TEST(NavigationPolicy, ExternalAllowList) {
  struct Case {
    const char* address;
    const char* handed_over;  // nullptr: dropped
  } cases[] = {
      {"https://example.com/a b", "https://example.com/a%20b"},
      {"HTTP://Example.COM", "http://example.com/"},
      {"mailto:info@example.com?subject=Hallo Welt", "mailto:info@example.com?subject=Hallo%20Welt"},
      {"tel:+49 30 123", "tel:+49 30 123"},
      {"geo:52.5,13.4", "geo:52.5,13.4"},
      {"maps:?q=Berlin", "maps:?q=Berlin"},
      {"http://quarvel.localhost/", "http://quarvel.localhost/"},
      {"ftp://example.com/", nullptr},
      {"file:///etc/passwd", nullptr},
      {"javascript:alert(1)", nullptr},
      {"data:text/html,x", nullptr},
      {"blob:https://example.com/x", nullptr},
      {"about:blank", nullptr},
      {"quarvel://localhost/", nullptr},
      {"ms-settings:privacy", nullptr},
      {"http://[::1", nullptr},
      {"not a url", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const auto result = external_address(c.address);
    // value_or turns a wrongly dropped address into a readable mismatch instead of reading an
    // empty optional. In the other branch *result is evaluated only when the expectation fails,
    // which is when it holds a value.
    if (c.handed_over) EXPECT_EQ(result.value_or("<dropped>"), c.handed_over) << c.address;
    else EXPECT_FALSE(result) << c.address << " -> " << *result;
  }
}

}  // namespace
}  // namespace qv
