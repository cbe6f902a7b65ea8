// Bytes from the system's secure random source (getrandom).
#pragma once

#include <cstdint>
#include <span>

namespace pigmora {

// Fills `out` completely; throws std::system_error if the kernel refuses.
void fill_secure_random(std::span<std::uint8_t> out);

}  // namespace pigmora
