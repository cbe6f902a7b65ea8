/*
 * Runs inline_scripts over a table of small pages and compares the returned texts, in document
 * order, with the expected ones. An empty list means that the page has no inline script, while a
 * list holding one empty string means that an empty script element was found.
 */
#include "host/assets/html_scripts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pigmora::assets {
namespace {

struct Case {
  std::string_view name;
  std::string_view html;
  std::vector<std::string_view> expected;
};

// In the delimiter row, "</b" has another name and "</scripts" goes on with a letter, so neither
// ends the script and both stay in the expected text.
TEST(InlineScripts, FindsScriptElementsWithoutSource) {
  for (const Case& c : std::vector<Case>{
           {"plain", "<p><script>a()</script><script>b()</script></p>", {"a()", "b()"}},
           {"text kept exactly", "<script>\n  x = 1;\n</script>", {"\n  x = 1;\n"}},
           {"empty element", "<script></script>", {""}},
           {"src skipped", "<script src=\"/a.js\"></script><script>c()</script>", {"c()"}},
           {"src any case and unquoted", "<script SRC=/a.js></script><script defer src></script>", {}},
           {"attribute mentioning src", "<script data-src=\"x\" type=module>m()</script>", {"m()"}},
           {"upper-case tags", "<SCRIPT>u()</SCRIPT >", {"u()"}},
           {"quoted > in attribute", "<script data-x='a>b'>q()</script>", {"q()"}},
           {"end tag needs a delimiter", "<script>if (a</b || '</scripts') {}</script>", {"if (a</b || '</scripts') {}"}},
           {"comment", "<!-- <script>no()</script> --><script>yes()</script>", {"yes()"}},
           {"raw text of style and title", "<title><script>t()</script></title><style>/*<script>*/</style>", {}},
           {"not a tag name", "<scriptx>no()</scriptx><script>ok()</script>", {"ok()"}},
           {"unclosed runs to the end", "<script>tail()", {"tail()"}},
           {"doctype and end tags", "<!doctype html><html></html>", {}},
       }) {
    // A mismatch is reported with its row name and the loop carries on.
    EXPECT_EQ(inline_scripts(c.html), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace pigmora::assets
