/*
 * Tests the base64 functions, the key comparison and the decoding of command messages. Decoding
 * tests that start from valid_fields() change or remove fields and pass the dumped text with kKey
 * as the expected key, so a refusal can be put down to that change. Decoded requests are read from
 * the CommandRequest side of the variant, refusals from the text side.
 */
#include "host/shell/access/request.h"

#include <gtest/gtest.h>

namespace pigmora::shell {
namespace {

constexpr std::string_view kKey = "rA9#x!Zq0@L7mW2vK8p?";  // 20 characters of the Z85 alphabet

Bytes bytes_of(std::string_view s) { return Bytes(s.begin(), s.end()); }

// One, two and three bytes in the last group give two, one and no `=`.
TEST(Base64, EncodesAndDecodesTheStandardVectors) {
  const std::pair<std::string_view, std::string_view> table[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : table) {
    EXPECT_EQ(encode_base64(bytes_of(plain)), encoded) << plain;
    EXPECT_EQ(decode_base64(encoded), bytes_of(plain)) << encoded;
  }
}

// The lengths 256 to 253 leave remainders 1, 0, 2 and 1 when divided by 3, so every kind of last
// group occurs.
TEST(Base64, RoundTripsEveryByteValue) {
  Bytes all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(i));
  for (std::size_t cut = 0; cut < 4; ++cut) {
    const Bytes some(all.begin(), all.end() - static_cast<std::ptrdiff_t>(cut));
    EXPECT_EQ(decode_base64(encode_base64(some)), some) << cut;
  }
}

// "Zh==" is "Zg==" with a leftover bit set: h is 33, 100001 in binary, and its low four bits
// belong to no byte. "Zm-8" and "Zm_8" use characters of the URL alphabet.
TEST(Base64, RefusesAnythingButTheCanonicalForm) {
  for (std::string_view bad : {"Zg", "Zg=", "Zm9", "Z===", "====", "Zh==", "Zm9=", "Zm8=Zm8=", "Zg==Zg==",
                               "Zm 8", "Zm8\n", "Zm-8", "Zm_8", "Zm9v=", "=Zm9", "Zm=v"}) {
    EXPECT_FALSE(decode_base64(bad).has_value()) << bad;
  }
}

TEST(KeysEqual, ComparesWholeTexts) {
  EXPECT_TRUE(keys_equal(kKey, kKey));
  EXPECT_TRUE(keys_equal("", ""));
  // Differs in the last character only, so the loop must get that far.
  EXPECT_FALSE(keys_equal(kKey, std::string(kKey.substr(0, 19)) + "!"));
  EXPECT_FALSE(keys_equal(kKey, kKey.substr(0, 19)));
  EXPECT_FALSE(keys_equal(kKey, std::string(kKey) + "x"));
  EXPECT_FALSE(keys_equal(kKey, ""));
}

std::string message(const nlohmann::json& fields) { return fields.dump(); }

nlohmann::json valid_fields() {
  return {{"key", kKey}, {"id", 7}, {"cmd", "plugin:fs|write_file"}, {"args", nlohmann::json::object()}};
}

TEST(DecodeRequest, DecodesAFullRequest) {
  auto fields = valid_fields();
  fields["args"] = {{"path", "/tmp/x"}};
  fields["body"] = "aGVsbG8=";
  fields["headers"] = {{"path", "%2Ftmp%2Fx"}, {"options", "{}"}};
  auto decoded = decode_request(message(fields), kKey);
  // The text after << is evaluated only on failure, so std::get does not throw when a request was
  // decoded.
  ASSERT_TRUE(std::holds_alternative<CommandRequest>(decoded)) << std::get<std::string>(decoded);
  const auto& request = std::get<CommandRequest>(decoded);
  EXPECT_EQ(request.cmd, "plugin:fs|write_file");
  EXPECT_EQ(request.args, (nlohmann::json{{"path", "/tmp/x"}}));
  EXPECT_EQ(request.body, bytes_of("hello"));
  // Header values are passed on as written, without percent decoding.
  EXPECT_EQ(request.headers["path"], "%2Ftmp%2Fx");
}

TEST(DecodeRequest, FillsDefaultsForOptionalFields) {
  auto fields = valid_fields();
  fields.erase("args");
  auto decoded = decode_request(message(fields), kKey);
  ASSERT_TRUE(std::holds_alternative<CommandRequest>(decoded));
  const auto& request = std::get<CommandRequest>(decoded);
  EXPECT_EQ(request.args, nlohmann::json::object());
  EXPECT_FALSE(request.body.has_value());
  EXPECT_EQ(request.headers, nlohmann::json::object());

  fields["args"] = nullptr;
  // Present but empty: the result is a body of zero bytes, not a missing one.
  fields["body"] = "";
  decoded = decode_request(message(fields), kKey);
  ASSERT_TRUE(std::holds_alternative<CommandRequest>(decoded));
  EXPECT_EQ(std::get<CommandRequest>(decoded).body, Bytes{});
}

TEST(DecodeRequest, RefusesMalformedRequests) {
  struct Case {
    const char* name;
    std::string text;
  };
  // The key stays valid, so the request gets past the key test to the field in question.
  auto with = [](const char* field, nlohmann::json value) {
    auto f = valid_fields();
    f[field] = std::move(value);
    return message(f);
  };
  auto without = [](const char* field) {
    auto f = valid_fields();
    f.erase(field);
    return message(f);
  };
  // The first five rows fail before the key is looked at, since none of them parses to an object.
  // The UTF-8 row is written by hand because dump() throws on invalid bytes.
  const Case table[] = {
      {"not JSON", "{\"key\":"},
      {"empty", ""},
      {"array", "[1,2]"},
      {"text", "\"hello\""},
      {"invalid UTF-8", std::string("{\"key\":\"\xff\"}")},
      {"missing id", without("id")},
      {"id as text", with("id", "7")},
      {"id null", with("id", nullptr)},
      {"missing cmd", without("cmd")},
      {"cmd number", with("cmd", 3)},
      {"cmd empty", with("cmd", "")},
      {"args array", with("args", nlohmann::json::array({1}))},
      {"args text", with("args", "x")},
      {"body number", with("body", 5)},
      {"body not base64", with("body", "a*==")},
      {"body unpadded", with("body", "aGVsbG8")},
      {"headers array", with("headers", nlohmann::json::array())},
      {"header value number", with("headers", {{"path", 1}})},
  };
  for (const auto& c : table) {
    EXPECT_TRUE(std::holds_alternative<std::string>(decode_request(c.text, kKey))) << c.name;
  }
}

TEST(DecodeRequest, RefusesEveryRequestWithoutTheCurrentKey) {
  // kKey with its last character replaced, so the length test lets it through.
  const std::string sameLength = std::string(kKey.substr(0, 19)) + "X";
  for (const nlohmann::json& key : {nlohmann::json(sameLength), nlohmann::json(std::string(kKey.substr(1))),
                                    nlohmann::json(std::string(kKey) + " "), nlohmann::json(""),
                                    nlohmann::json(nullptr), nlohmann::json(12345)}) {
    auto fields = valid_fields();
    fields["key"] = key;
    auto decoded = decode_request(message(fields), kKey);
    ASSERT_TRUE(std::holds_alternative<std::string>(decoded)) << key;
    EXPECT_EQ(std::get<std::string>(decoded), "invalid request key");
  }
  // A missing key gives the same text as a wrong one.
  auto fields = valid_fields();
  fields.erase("key");
  EXPECT_EQ(std::get<std::string>(decode_request(message(fields), kKey)), "invalid request key");
}

TEST(DecodeRequest, TestsTheKeyBeforeAnythingElse) {
  // A keyless request learns nothing about what else is wrong with it.
  const auto text = message({{"key", "wrong"}, {"id", "x"}, {"cmd", 1}, {"body", "!"}});
  // id, cmd and body would each be refused on their own, so this text shows that the key came
  // first.
  EXPECT_EQ(std::get<std::string>(decode_request(text, kKey)), "invalid request key");
}

}  // namespace
}  // namespace pigmora::shell
