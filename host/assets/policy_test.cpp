/*
 * Checks compose_policy through both of its results, the returned header and the page it rewrites.
 * A table of cases uses a counting nonce source, so the expected texts can name exact numbers. A
 * second test covers the nonce source itself: it must not be called without a placeholder, and its
 * largest value must come through in full.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/assets/asset_table.h"

namespace pigmora::assets {
namespace {

// The configured policy of this application on the "pigmo" scheme.
constexpr std::string_view kPolicy =
    "default-src 'self' pigmo: asset:; img-src 'self' asset: data: blob: https:; style-src 'self' 'unsafe-inline'; "
    "font-src 'self' data:; script-src 'self' 'unsafe-inline'; connect-src 'self' https: http://localhost:* ipc: "
    "pigmo:; frame-src 'none'; object-src 'none'; base-uri 'self'; form-action 'self'";

// Sample hash sources, expected word for word in the header; the tests do not compute them from
// any script.
constexpr std::string_view kH1 = "'sha256-XjcrwVVZezLp+QBISRYPOM6ow+C6I2y9BNOJyV0OCjs='";
constexpr std::string_view kH2 = "'sha256-t9a9w3BvMcjP/gXMAzgx88WcpcLMBTdwu3y6Fss+fSY='";

// The lambda keeps its own counter, hence mutable. Each case gets a new source, so its numbers
// start again at the given value, 100 and then 101.
NonceSource counting(std::uint64_t first) {
  return [n = first]() mutable { return n++; };
}

// The page is the input text with placeholders, and expectedPage is the same text after the
// numbers are filled in.
struct Case {
  std::string_view name;
  std::string_view policy;
  std::string page;
  std::vector<ScriptHash> hashes;
  std::string expectedHeader;
  std::string expectedPage;
};

// Replaces the first occurrence only. The searched text must occur in the policy; otherwise
// replace throws std::out_of_range and the test fails rather than comparing against an unchanged
// policy.
std::string with(std::string_view policy, std::string_view from, std::string_view to) {
  std::string s(policy);
  s.replace(s.find(from), from.size(), to);
  return s;
}

TEST(ComposePolicy, AddsNoncesAndHashesToTheirDirectives) {
  const std::string style = "<style nonce=\"" + std::string(kStyleNoncePlaceholder) + "\">";
  const std::string script = "<script nonce=\"" + std::string(kScriptNoncePlaceholder) + "\">";
  // The style entry reuses the text of the second script hash, so only its kind can decide which
  // directive receives it.
  const ScriptHash h1{HashKind::Script, kH1}, h2{HashKind::Script, kH2}, s1{HashKind::Style, kH2};
  // In the not-found row both directives change: one style placeholder yields 'nonce-100' in
  // style-src, while the script hash goes to script-src. In the repeated-directive row the second
  // script-src must stay as it is, because browsers ignore it.
  for (const Case& c : std::vector<Case>{
           {"application page: hashes only, styles untouched", kPolicy, "<p>page</p>", {h1, h2},
            with(kPolicy, "script-src 'self' 'unsafe-inline'",
                 "script-src 'self' 'unsafe-inline' " + std::string(kH1) + " " + std::string(kH2)),
            "<p>page</p>"},
           {"not-found page: one style nonce", kPolicy, style + "</style>", {h1},
            with(with(kPolicy, "script-src 'self' 'unsafe-inline'", "script-src 'self' 'unsafe-inline' " + std::string(kH1)),
                 "style-src 'self' 'unsafe-inline'", "style-src 'self' 'unsafe-inline' 'nonce-100'"),
            "<style nonce=\"100\"></style>"},
           {"one number per occurrence, in page order", "style-src 'self'", style + style, {},
            "style-src 'self' 'nonce-100' 'nonce-101'", "<style nonce=\"100\"><style nonce=\"101\">"},
           {"script nonces come before hashes", "script-src 'self'", script, {h1},
            "script-src 'self' 'nonce-100' " + std::string(kH1), "<script nonce=\"100\">"},
           {"missing directive is created", "default-src 'self'", "", {h1},
            "default-src 'self'; script-src 'self' " + std::string(kH1), ""},
           {"'self' added when absent", "script-src https:", "", {h1},
            "script-src https: 'self' " + std::string(kH1), ""},
           {"style hashes go to style-src", "script-src 'self'; style-src 'self'", "", {s1},
            "script-src 'self'; style-src 'self' " + std::string(kH2), ""},
           {"only the first of a repeated directive", "script-src a:; script-src b:", "", {h1},
            "script-src a: 'self' " + std::string(kH1) + "; script-src b:", ""},
           {"nothing to add: words rejoined", "  default-src   'self' ;; img-src\tdata:  ;", "x", {},
            "default-src 'self'; img-src data:", "x"},
           {"empty policy, no hashes", "", "", {}, "", ""},
       }) {
    // Works on a copy, because the case is const and the call rewrites its page argument.
    std::string page = c.page;
    EXPECT_EQ(compose_policy(c.policy, page, c.hashes, counting(100)), c.expectedHeader) << c.name;
    EXPECT_EQ(page, c.expectedPage) << c.name;
  }
}

TEST(ComposePolicy, DrawsNoNonceWithoutPlaceholdersAndWritesFullWidthNumbers) {
  std::string page = "<p>no placeholders</p>";
  // Any call of this source is reported as a failure; the returned zero only satisfies the
  // signature.
  compose_policy(kPolicy, page, {}, [] {
    ADD_FAILURE() << "nonce drawn";
    return std::uint64_t{0};
  });

  std::string notFound = "<style nonce=\"" + std::string(kStyleNoncePlaceholder) + "\">";
  // The largest 64-bit value has twenty digits. A signed or narrower conversion on the way to text
  // would change it, in the header or in the page.
  const std::string header = compose_policy("style-src 'self'", notFound, {}, [] { return UINT64_MAX; });
  EXPECT_EQ(header, "style-src 'self' 'nonce-18446744073709551615'");
  EXPECT_EQ(notFound, "<style nonce=\"18446744073709551615\">");
}

}  // namespace
}  // namespace pigmora::assets
