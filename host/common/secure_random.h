// Bytes from the system's secure random source (getrandom), and the wipe
// for secrets once they are no longer needed.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace pigmora {

// Fills `out` completely; throws std::system_error if the kernel refuses.
void fill_secure_random(std::span<std::uint8_t> out);

// Overwrites the bytes with zeros in a way the compiler keeps (a plain fill
// right before the memory is freed may be dropped as a dead store).
void wipe_secret(std::span<char> bytes);
inline void wipe_secret(std::string& text) { wipe_secret(std::span<char>(text.data(), text.size())); }

}  // namespace pigmora
