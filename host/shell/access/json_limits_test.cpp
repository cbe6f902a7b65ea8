#include "host/shell/access/json_limits.h"

#include <gtest/gtest.h>

#include "host/shell/access/request.h"

namespace pigmora::shell {
namespace {

std::string nested(std::size_t depth, char open = '[', char close = ']') {
  return std::string(depth, open) + std::string(depth, close);
}

TEST(JsonDepth, CountsArraysAndObjectsButNotBracketsInStrings) {
  EXPECT_TRUE(json_depth_within(nested(256)));
  EXPECT_FALSE(json_depth_within(nested(257)));
  EXPECT_TRUE(json_depth_within("[\"[[[[[[\", {\"a\": \"{{{{\\\"{{{\"}]", 2));
  EXPECT_FALSE(json_depth_within("[{\"a\": [1]}]", 2));
  EXPECT_TRUE(json_depth_within("]]]]}}}[1]", 1));
  EXPECT_TRUE(json_depth_within(""));
}

TEST(JsonDepth, ParseRefusesDeepInputWithoutRecursing) {
  EXPECT_TRUE(parse_json_limited(nested(200000)).is_discarded());
  EXPECT_TRUE(parse_json_limited("{\"a\":" + nested(300) + "}").is_discarded());
  EXPECT_EQ(parse_json_limited("{\"a\": [[1]]}")["a"][0][0], 1);
  EXPECT_TRUE(parse_json_limited("{not json").is_discarded());
}

TEST(JsonDepth, DeepRequestArgumentsAreRefused) {
  const std::string key = "0123456789abcdefghij";
  const std::string deep = "{\"key\":\"" + key + "\",\"id\":1,\"cmd\":\"app_version\",\"args\":{\"x\":" +
                           nested(200000) + "}}";
  auto decoded = decode_request(deep, key);
  ASSERT_TRUE(std::holds_alternative<std::string>(decoded));
  EXPECT_EQ(std::get<std::string>(decoded), "invalid request: arguments nest too deeply");
  auto fine = decode_request("{\"key\":\"" + key + "\",\"id\":1,\"cmd\":\"x\",\"args\":{\"a\":[[[1]]]}}", key);
  EXPECT_TRUE(std::holds_alternative<CommandRequest>(fine));
}

TEST(Utf8, InvalidSequencesBecomeReplacementCharacters) {
  struct Case {
    std::string in, out;
  };
  const std::string r = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xA8", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xA8"},
      {"OK \xFF", "OK " + r},
      {"\xC3", r},                        // cut short
      {"\xC0\xAF", r + r},                // overlong
      {"\xE0\x80\xAF", r + r + r},        // overlong, three bytes
      {"\xED\xA0\x80", r + r + r},        // surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
      {"\x80x", r + "x"},                 // stray continuation
      {std::string("a\0b", 3), "ab"},
  };
  for (const auto& c : cases) EXPECT_EQ(valid_utf8(c.in), c.out) << c.in;
}

TEST(Utf8, AnswersWithInvalidBytesStillSerialise) {
  nlohmann::json answer{{"status", 200}, {"statusText", "OK \xFF\xFE"}, {"headers", {{"x", "\xC3"}}}};
  std::string text;
  ASSERT_NO_THROW(text = dump_answer(answer));
  EXPECT_EQ(valid_utf8(text), text);
  EXPECT_EQ(nlohmann::json::parse(text)["statusText"], "OK \xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace pigmora::shell
