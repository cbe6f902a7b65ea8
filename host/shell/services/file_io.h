// File reads and writes for the fs service, on already-checked paths.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <sys/types.h>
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
//
// Every path here has been checked and normalised (absolute, links resolved)
// and lies below `anchor`, a folder of the scope. Opens resolve it from a
// descriptor of that folder and follow no link on the way, so a link swapped
// in after the check makes the open fail instead of leading elsewhere.
std::optional<std::string> write_file_atomically(const std::string& path, std::span<const std::uint8_t> bytes,
                                                 const WriteOptions& options, const std::string& anchor = "/");

// Imports and restores read whole files; no palette file or backup comes near this.
inline constexpr std::uint64_t kMaxWholeReadBytes = 64ull << 20;

// The whole file below `anchor`, or the failure text. Refused before reading:
// anything that is not a regular file, and files above `limit` bytes ("the
// file is too large").
std::variant<Bytes, std::string> read_whole_file(const std::string& path, const std::string& anchor = "/",
                                                 std::uint64_t limit = kMaxWholeReadBytes);

// open(2) of `path` below `anchor` without following any link (openat2 with
// RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS, else one
// openat with O_NOFOLLOW per component). Answers the descriptor, or -1 with errno set.
int open_below(const std::string& anchor, const std::string& path, int flags, mode_t mode = 0);

// The folder that holds `path`, opened the same way; `leaf` gets the last name.
int open_parent_below(const std::string& anchor, const std::string& path, std::string& leaf);

// Writes every byte to an open descriptor (retrying short writes); answers 0
// or the errno of the failure.
int write_all(int fd, std::span<const std::uint8_t> bytes);

// "<what> <path>: <system error text>".
std::string io_error(std::string_view what, std::string_view path, int error);

}  // namespace pigmora::shell
