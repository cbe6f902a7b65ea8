/*
 * Carries out the file commands a page sends, limited to paths the file scope allows. `handle`
 * wraps `run`, turns exceptions into error answers and responds once. `run` takes the path from
 * the arguments or headers, has the scope check it, picks the deepest base folder above it as the
 * anchor and reads the options before it touches the file itself; reads, writes, opens and new
 * folders start from that anchor. Opened files live in a shared descriptor table under a numeric
 * id, so a `write` call needs the id from an earlier `open` and skips the path steps.
 */
#include "host/shell/services/fs_service.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <limits>
#include <new>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/shell/access/json_limits.h"
#include "host/shell/services/file_io.h"

namespace pigmora::shell {

namespace {

// Every command the file service knows; the capability allows eight of them.
const std::vector<std::string> kCommands = {
    "copy_file", "create", "exists", "fstat", "fsync", "ftruncate", "lstat", "mkdir", "open",
    "read", "read_dir", "read_file", "read_link", "read_text_file", "read_text_file_lines",
    "read_text_file_lines_next", "remove", "rename", "seek", "size", "stat", "truncate",
    "unwatch", "watch", "write", "write_file", "write_text_file"};

// The four-iterator `std::equal` also compares lengths, so "pat" does not match "path". The cast
// to unsigned char is needed because `std::tolower` is undefined for negative values, which bytes
// above 0x7F can have as plain char.
bool same_name(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) ==
                                                std::tolower(static_cast<unsigned char>(y)); });
}

// Header names are case-insensitive, as in HTTP.
const std::string* header(const nlohmann::json& headers, std::string_view name) {
  if (!headers.is_object()) return nullptr;
  for (const auto& [key, value] : headers.items()) {
    // A match whose value is not a string is passed over. The pointer leads into `headers`, so it
    // is valid only while the request lives unchanged.
    if (same_name(key, name) && value.is_string()) return &value.get_ref<const std::string&>();
  }
  return nullptr;
}

// Value of one hex digit, 0 to 15, in either case; -1 for another character, which the decoder
// uses to spot a broken escape.
int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Undoes the page's URI-component encoding, once; a malformed escape fails.
std::optional<std::string> decode_uri_component(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must lie inside the text: for "a%2", i is 1 and i + 2 equals the size 3, so it
    // fails. The bounds test comes first, so the two lookups never read past the end.
    if (i + 2 >= text.size() || hex(text[i + 1]) < 0 || hex(text[i + 2]) < 0) return std::nullopt;
    out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
    i += 2;
  }
  return out;
}

// The path as the page meant it: the `path` argument, or else the `path`
// header (URI-component encoded by the page).
std::variant<std::string, CommandError> requested_path(const CommandRequest& request) {
  if (auto it = request.args.find("path"); it != request.args.end()) {
    if (!it->is_string()) return CommandError{"path must be a string"};
    return it->get<std::string>();
  }
  if (const auto* raw = header(request.headers, "path")) {
    auto decoded = decode_uri_component(*raw);
    if (!decoded) return CommandError{forbidden_path_message(*raw)};
    return std::move(*decoded);
  }
  return CommandError{"missing path"};
}

// Options from the arguments, or from the `options` header as JSON text.
std::variant<nlohmann::json, CommandError> options_of(const CommandRequest& request) {
  if (auto it = request.args.find("options"); it != request.args.end() && !it->is_null()) {
    if (!it->is_object()) return CommandError{"options must be an object"};
    return *it;
  }
  if (const auto* raw = header(request.headers, "options"); raw != nullptr && !raw->empty()) {
    auto parsed = parse_json_limited(*raw);
    // The JSON text `null` means no options, so the defaults apply.
    if (parsed.is_null()) return nlohmann::json::object();
    if (!parsed.is_object()) return CommandError{"options must be a JSON object"};
    return parsed;
  }
  return nlohmann::json::object();
}

// A missing option, or one that is not a boolean, gives `fallback`, so the string "true" counts as
// absent.
bool flag(const nlohmann::json& options, const char* name, bool fallback) {
  auto it = options.find(name);
  return it != options.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

CommandResult from_error(std::optional<std::string> error) {
  if (error) return fail(std::move(*error));
  return nlohmann::json(nullptr);
}

CommandResult exists(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return nlohmann::json(true);
  // Both codes mean that nothing is there: ENOTDIR comes up when a file stands where a folder is
  // needed, as in "a.txt/b". Other failures, such as a missing search permission, leave the
  // question open and are reported as errors.
  if (errno == ENOENT || errno == ENOTDIR) return nlohmann::json(false);
  return fail(io_error("cannot test", path, errno));
}

// mkdir(2) in the folder above, opened without following links.
int make_one_folder(const std::string& anchor, const std::string& path) {
  std::string leaf;
  const int dir = open_parent_below(anchor, path, leaf);
  if (dir < 0) return errno;
  const int r = ::mkdirat(dir, leaf.c_str(), 0777);
  // Saved before `close`, which may overwrite errno.
  const int error = r == 0 ? 0 : errno;
  ::close(dir);
  return error;
}

CommandResult make_folder(const std::string& path, bool recursive, const std::string& anchor) {
  if (!recursive) {
    if (const int error = make_one_folder(anchor, path)) return fail(io_error("cannot create folder", path, error));
    return nlohmann::json(nullptr);
  }
  // Each missing level below the scope folder in turn, from the top; levels
  // that exist are fine.
  for (std::size_t at = path.find('/', anchor.size() > 1 ? anchor.size() + 1 : 1);; at = path.find('/', at + 1)) {
    // With anchor "/home/u" and path "/home/u/a/b" the search starts at 8, past the anchor and its
    // slash, so the first level is "/home/u/a". The next search finds no slash, and `substr` up to
    // npos gives the whole path as the last level.
    const auto level = path.substr(0, at);
    if (const int error = make_one_folder(anchor, level); error != 0 && error != EEXIST) {
      return fail(io_error("cannot create folder", level, error));
    }
    if (at == std::string::npos) break;
  }
  // EEXIST was accepted above even when a plain file holds the name, so the end result is checked:
  // only a folder counts as success.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return fail(io_error("cannot create folder", path, EEXIST));
  }
  return nlohmann::json(nullptr);
}

std::variant<Bytes, CommandError> text_contents(const CommandRequest& request) {
  // A raw body wins over the `contents` argument, even when it is empty, so an empty file can be
  // written.
  if (request.body) return *request.body;
  if (auto it = request.args.find("contents"); it != request.args.end() && it->is_string()) {
    const auto& text = it->get_ref<const std::string&>();
    return Bytes(text.begin(), text.end());
  }
  return CommandError{"missing file contents"};
}

}  // namespace

FsService::FsService(std::shared_ptr<FsScope> scope, std::shared_ptr<DescriptorTable> files)
    : scope_(std::move(scope)), files_(std::move(files)) {}

FsService::~FsService() = default;

std::vector<std::string> FsService::commands() const { return kCommands; }

void FsService::handle(CommandCall call, Responder respond) {
  CommandResult result = fail("internal error");
  try {
    result = run(call);
  } catch (const std::bad_alloc&) {
    result = fail("fs: out of memory: the file is too large for this command");
  } catch (const std::exception& e) {
    result = fail(std::string("fs: ") + e.what());
  }
  // Sent after the try block, so an exception thrown by the responder cannot lead to a second
  // answer.
  respond(std::move(result));
}

CommandResult FsService::run(const CommandCall& call) {
  const auto& cmd = call.command;
  if (std::find(kCommands.begin(), kCommands.end(), cmd) == kCommands.end()) {
    return fail("Command " + cmd + " not found");
  }
  // Addressed by resource id and not by path, so it branches off before a path is demanded.
  if (cmd == "write") return write(call.request);

  static const std::vector<std::string> kWithPath = {
      "exists", "mkdir", "open", "read_file", "read_text_file", "write_file", "write_text_file"};
  if (std::find(kWithPath.begin(), kWithPath.end(), cmd) == kWithPath.end()) {
    return fail("fs command " + cmd + " is not supported");
  }

  auto requested = requested_path(call.request);
  if (auto* error = std::get_if<CommandError>(&requested)) return *error;
  const auto& text = std::get<std::string>(requested);
  const auto path = scope_->allowed_path(text, call.scope);
  if (!path) return fail(forbidden_path_message(text));
  // "name/" asks for a folder: never a file read or written under that name.
  if (text.size() > 1 && text.back() == '/' && cmd != "exists" && cmd != "mkdir") {
    return fail(io_error(cmd.starts_with("read") ? "cannot read" : "cannot write", text, ENOTDIR));
  }
  const std::string anchor = anchor_of(*path);

  auto maybeOptions = options_of(call.request);
  if (auto* error = std::get_if<CommandError>(&maybeOptions)) return *error;
  const auto& options = std::get<nlohmann::json>(maybeOptions);

  if (cmd == "exists") return exists(*path);
  if (cmd == "mkdir") return make_folder(*path, flag(options, "recursive", false), anchor);
  if (cmd == "open") return open(*path, options, anchor);
  if (cmd == "read_file" || cmd == "read_text_file") {
    // Both answer bytes: the page decodes text itself.
    auto read = read_whole_file(*path, anchor);
    if (auto* error = std::get_if<std::string>(&read)) return fail(std::move(*error));
    return std::get<Bytes>(std::move(read));
  }

  WriteOptions write;
  write.append = flag(options, "append", false);
  write.create = flag(options, "create", true);
  write.createNew = flag(options, "createNew", false);
  if (cmd == "write_text_file") {
    auto bytes = text_contents(call.request);
    if (auto* error = std::get_if<CommandError>(&bytes)) return *error;
    return from_error(write_file_atomically(*path, std::get<Bytes>(bytes), write, anchor));
  }
  if (!call.request.body) return fail("missing file contents");
  return from_error(write_file_atomically(*path, *call.request.body, write, anchor));
}

std::string FsService::anchor_of(const std::string& path) const {
  // The deepest base folder that holds the path: opens start from it.
  // Only a folder that exists and is no link can be opened first.
  std::string best = "/";
  for (const auto& [name, folder] : scope_->base_dirs().folders) {
    // Keeps only folders longer than the best so far and shorter than the path, so a base folder
    // is never its own anchor: making "/home/u/Downloads" itself starts from "/home/u".
    if (folder.size() <= best.size() || folder.size() >= path.size()) continue;
    // The slash test stops "/home/u" from holding "/home/user/x", which merely shares its first
    // letters.
    if (path.compare(0, folder.size(), folder) != 0 || path[folder.size()] != '/') continue;
    struct stat st {};
    if (::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) best = folder;
  }
  return best;
}

CommandResult FsService::open(const std::string& path, const nlohmann::json& options, const std::string& anchor) {
  const bool append = flag(options, "append", false);
  // Append implies write, and read defaults to the opposite of write: no options gives read-only,
  // `write` alone gives write-only, and asking for both gives O_RDWR.
  const bool write = flag(options, "write", false) || append;
  const bool read = flag(options, "read", !write);
  const bool truncate = flag(options, "truncate", false);
  const bool create = flag(options, "create", false);
  const bool createNew = flag(options, "createNew", false);
  if (!read && !write) return fail("open: neither read nor write access requested");
  if ((truncate || create || createNew) && !write) return fail("open: create and truncate need write access");

  int flags = O_CLOEXEC | O_NOFOLLOW | (read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY);
  if (append) flags |= O_APPEND;
  if (truncate) flags |= O_TRUNC;
  if (create) flags |= O_CREAT;
  if (createNew) flags |= O_CREAT | O_EXCL;
  // The place is taken before the descriptor, so a full table opens nothing.
  if (!files_->reserve()) {
    return fail("cannot open " + path + ": too many open files (at most " +
                std::to_string(files_->max()) + "); close one first");
  }
  const int fd = open_below(anchor, path, flags, 0644);
  if (fd < 0) {
    // Saved first, because releasing the place could change errno. A failed open must give its
    // place back, or the table would fill up without holding open files.
    const int error = errno;
    files_->release();
    return fail(io_error("cannot open", path, error));
  }
  // The reserved place goes to this descriptor, and the id returned is what later `write` calls
  // name.
  return nlohmann::json(files_->add(fd));
}

CommandResult FsService::write(const CommandRequest& request) {
  std::optional<std::uint32_t> rid;
  // A number that is negative or above 4294967295 is not taken, and the header is tried in its
  // place.
  if (auto it = request.args.find("rid"); it != request.args.end() && it->is_number_unsigned() &&
                                          it->get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max()) {
    rid = it->get<std::uint32_t>();
  } else if (const auto* raw = header(request.headers, "rid")) {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(raw->data(), raw->data() + raw->size(), value);
    // The parse must use up the whole text: "12x" stops early and "4294967296" overflows, and both
    // leave the id unset.
    if (error == std::errc() && end == raw->data() + raw->size() && !raw->empty()) rid = value;
  }
  if (!rid) return fail("write: missing resource id");
  if (!request.body) return fail("write: missing data");

  auto file = files_->get(*rid);
  if (!file) return fail("write: unknown resource id " + std::to_string(*rid));
  if (const int error = write_all(file->fd, *request.body)) {
    return fail(std::string("write failed: ") + std::generic_category().message(error));
  }
  return nlohmann::json(request.body->size());
}

bool FsService::close(std::uint32_t rid) { return files_->close(rid); }

}  // namespace pigmora::shell
