// SHA-256 (FIPS 180-4) and standard Base64, for the policy's script hashes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pigmora::assets {

class Sha256 {
 public:
  Sha256();
  void update(std::string_view bytes);
  std::array<std::uint8_t, 32> finish();

 private:
  void block(const std::uint8_t* p);
  std::array<std::uint32_t, 8> h_;
  std::array<std::uint8_t, 64> buf_{};
  std::size_t used_ = 0;
  std::uint64_t total_ = 0;
};

std::array<std::uint8_t, 32> sha256(std::string_view bytes);
std::string base64(std::string_view bytes);
// "'sha256-" + Base64 of the digest + "'".
std::string policy_hash_source(std::string_view bytes);

}  // namespace pigmora::assets
