// File reads and writes for the fs service, on already-checked paths.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "host/shell/service.h"

namespace pigmora::shell {

struct WriteOptions {
  bool append = false;     // add to the end instead of replacing
  bool create = true;      // create the file when it is missing
  bool createNew = false;  // fail when the file exists already
};

// Replaces (or creates) the file as a whole: the bytes go to a temporary file
// in the same folder, which is synced and renamed over the target, so readers
// see either the old or the new content, never a part. An append is a plain
// O_APPEND write, as a rename cannot add to a file.
// Answers nullopt on success, else the failure text.
std::optional<std::string> write_file_atomically(const std::string& path, std::span<const std::uint8_t> bytes,
                                                 const WriteOptions& options);

// Imports and restores read whole files; no palette file or backup comes near this.
inline constexpr std::uint64_t kMaxWholeReadBytes = 64ull << 20;

// The whole file, or the failure text. Refused before reading: anything that
// is not a regular file, and files above `limit` bytes ("the file is too large").
std::variant<Bytes, std::string> read_whole_file(const std::string& path,
                                                 std::uint64_t limit = kMaxWholeReadBytes);

// Writes every byte to an open descriptor (retrying short writes); answers 0
// or the errno of the failure.
int write_all(int fd, std::span<const std::uint8_t> bytes);

// "<what> <path>: <system error text>".
std::string io_error(std::string_view what, std::string_view path, int error);

}  // namespace pigmora::shell
