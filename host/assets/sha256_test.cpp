/*
 * Checks the digest, its Base64 form and the quoted policy source against published values, and
 * checks that feeding the hash in pieces changes nothing.
 */
#include "host/assets/sha256.h"

#include <gtest/gtest.h>

#include <vector>

namespace pigmora::assets {
namespace {

std::string hex(const std::array<std::uint8_t, 32>& d) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string s;
  for (auto b : d) {
    s += kDigits[b >> 4];
    s += kDigits[b & 15];
  }
  return s;
}

struct Case {
  std::string input;
  std::string_view expected;
};

// FIPS 180-2 examples and the empty message.
TEST(Sha256, MatchesPublishedDigests) {
  // The 56-byte message leaves no room in its block for the padding byte and the 8-byte length (56
  // + 1 + 8 = 65), so padding runs into a second block.
  for (const Case& c : std::vector<Case>{
           {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
           {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
           {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
           {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
       }) {
    EXPECT_EQ(hex(sha256(c.input)), c.expected) << c.input.size() << " bytes";
  }
}

TEST(Sha256, PiecewiseUpdatesEqualOneShot) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += static_cast<char>(i * 7);
  // Steps around 64 leave the block buffer just short of full, exactly full or overrun by one
  // byte; 300 is not a multiple of 64, so finish also has to handle a partial block.
  for (std::size_t step : {1, 3, 63, 64, 65, 200}) {
    Sha256 s;
    for (std::size_t at = 0; at < text.size(); at += step) s.update(std::string_view(text).substr(at, step));
    EXPECT_EQ(s.finish(), sha256(text)) << "step " << step;
  }
}

// RFC 4648 section 10.
TEST(Base64, MatchesRfcVectors) {
  for (const Case& c : std::vector<Case>{
           {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
           {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
       }) {
    EXPECT_EQ(base64(c.input), c.expected) << c.input;
  }
}

// Reference value from `openssl dgst -sha256 -binary | base64`.
TEST(PolicyHashSource, QuotesTheBase64Digest) {
  const std::string source = policy_hash_source("performance.mark(\"pigmora:document\")");
  EXPECT_EQ(source, "'sha256-t9a9w3BvMcjP/gXMAzgx88WcpcLMBTdwu3y6Fss+fSY='");
  // 8 characters of prefix, 44 of Base64 for 32 bytes and the closing quote.
  EXPECT_EQ(source.size(), 53u);
}

}  // namespace
}  // namespace pigmora::assets
