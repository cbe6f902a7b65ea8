/*
 * Checks how bytes from a request become text: utf8_lossy must replace exactly the ill-formed
 * parts, and percent_decode must decode complete escapes and leave the rest alone.
 */
#include "host/assets/text.h"
#include "host/common/utf8.h"

#include <gtest/gtest.h>

#include <vector>

namespace pigmora::assets {
namespace {

constexpr std::string_view kBad = "\xEF\xBF\xBD";

struct Case {
  std::string_view input;
  std::string expected;
};

// Expected counts differ because a sequence cut short gives one replacement, while a second byte
// outside the range its lead allows is replaced separately from it.
std::string bad(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += kBad;
  return s;
}

TEST(Utf8Lossy, KeepsValidTextAndReplacesEachIllFormedSubsequence) {
  // Some literals are split, as in "\x80" "b", because a hex escape would otherwise swallow the
  // letter after it.
  for (const Case& c : std::vector<Case>{
           {"", ""},
           {"plain /index.html", "plain /index.html"},
           {"caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x8E\xA8", "caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x8E\xA8"},
           {"a\x80" "b", "a" + bad(1) + "b"},               // lone continuation byte
           {"\xFF", bad(1)},                                 // never a lead byte
           {"\xC3", bad(1)},                                 // truncated at the end
           {"\xE2\x82" "A", bad(1) + "A"},                   // truncated, one replacement
           {"\xF0\x9F\x8E" "x", bad(1) + "x"},
           {"\xC0\xAF", bad(2)},                             // overlong two-byte form
           {"\xE0\x80\x80", bad(3)},                         // overlong three-byte form
           {"\xED\xA0\x80", bad(3)},                         // UTF-16 surrogate
           {"\xF4\x90\x80\x80", bad(4)},                     // above U+10FFFF
           {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},         // U+10FFFF itself
       }) {
    EXPECT_EQ(utf8_lossy(c.input), c.expected) << "input of " << c.input.size() << " bytes";
  }
}

TEST(PercentDecode, DecodesTwoHexDigitEscapesOnly) {
  using namespace std::string_literals;
  // The s suffix keeps the zero byte, at which a plain literal would end. In "%%41" the first "%"
  // is not followed by two hex digits and stays, then %41 gives "A".
  for (const Case& c : std::vector<Case>{
           {"/index%2ehtml", "/index.html"},
           {"/index%2Ehtml", "/index.html"},
           {"caf%C3%A9", "caf\xC3\xA9"},
           {"%25", "%"},
           {"a%00b", "a\0b"s},
           {"100%", "100%"},
           {"%4", "%4"},
           {"%zz", "%zz"},
           {"%%41", "%A"},
       }) {
    EXPECT_EQ(percent_decode(c.input), c.expected) << c.input;
  }
}

}  // namespace
}  // namespace pigmora::assets
