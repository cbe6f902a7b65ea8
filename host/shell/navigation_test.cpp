/*
 * Checks navigation_verdict by passing an address, the app origin and two flags, and comparing the
 * answer with Allow, Refuse or OpenOutside. The first test walks a table with the third argument
 * false; the second repeats a few kinds of address with it true. Together they hold that an
 * address outside the app origin is not allowed in the view, and that OpenOutside takes both a web
 * address and a followed link.
 */
#include "host/shell/navigation.h"

#include <gtest/gtest.h>

namespace pigmora::shell {
namespace {

constexpr std::string_view kOrigin = "pigmo://localhost";
using V = NavigationVerdict;

TEST(Navigation, OnlyTheAppOriginLoadsInTheView) {
  struct Case {
    const char* uri;
    bool userLink;
    V expected;
  };
  const Case cases[] = {
      {"pigmo://localhost/index.html", false, V::Allow},
      {"pigmo://localhost/", false, V::Allow},
      {"pigmo://localhost", false, V::Allow},
      {"pigmo://localhost/index.html#/picker", true, V::Allow},
      {"blob:pigmo://localhost/4b1c1e6a-2f0e-4b55-9f0e-1c9a0d0e2b11", false, V::Allow},
      // A dropped file, the system's files, other schemes.
      {"file:///home/user/Pictures/photo.png", false, V::Refuse},
      {"file:///etc/hosts", true, V::Refuse},
      {"about:blank", false, V::Refuse},
      {"data:text/html,<p>hi</p>", false, V::Refuse},
      {"javascript:alert(1)", true, V::Refuse},
      {"ftp://example.com/", true, V::Refuse},
      {"mailto:someone@example.com", true, V::Refuse},
      // Look-alikes of the app origin are other origins.
      {"pigmo://localhost.evil/", false, V::Refuse},
      {"pigmo://localhost.evil", false, V::Refuse},
      {"pigmo://localhost:8080/", false, V::Refuse},
      {"pigmo://localhost@evil/", false, V::Refuse},
      {"pigmo://evil/", false, V::Refuse},
      {"pigmo:localhost/", false, V::Refuse},
      {"PIGMO://LOCALHOST/", false, V::Refuse},
      {"blob:pigmo://localhost.evil/x", false, V::Refuse},
      {"blob:https://example.com/x", false, V::Refuse},
      {"blob:pigmo://localhost", false, V::Refuse},
      {"", false, V::Refuse},
      // Web pages: never in the view; the browser only for a link the user followed.
      {"https://example.com/", false, V::Refuse},
      {"http://localhost:1420/", false, V::Refuse},
      {"https://example.com/", true, V::OpenOutside},
      {"HTTP://example.com/", true, V::OpenOutside},
      {"http://localhost:1420/", true, V::OpenOutside},
  };
  // One loop runs all rows and goes on after a mismatch, so the message has to say which row
  // failed.
  for (const auto& c : cases)
    EXPECT_EQ(navigation_verdict(c.uri, kOrigin, false, c.userLink), c.expected) << c.uri << " link " << c.userLink;
}

TEST(Navigation, NoSecondWindowEvenForTheAppItself) {
  EXPECT_EQ(navigation_verdict("pigmo://localhost/index.html", kOrigin, true, true), V::Refuse);
  EXPECT_EQ(navigation_verdict("blob:pigmo://localhost/x", kOrigin, true, true), V::Refuse);
  // This pair differs in the last argument alone, which decides between Refuse and OpenOutside.
  EXPECT_EQ(navigation_verdict("https://example.com/", kOrigin, true, false), V::Refuse);
  EXPECT_EQ(navigation_verdict("https://example.com/", kOrigin, true, true), V::OpenOutside);
  EXPECT_EQ(navigation_verdict("file:///etc/hosts", kOrigin, true, true), V::Refuse);
}

}  // namespace
}  // namespace pigmora::shell
