// Page downloads land in the user's Downloads folder under their proposed
// name; an existing file is never overwritten.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

typedef struct _WebKitWebContext WebKitWebContext;

namespace pigmora::shell {

// The proposed name reduced to one safe file name ("download" when nothing
// usable is left).
std::string safe_download_name(std::string_view suggested);

// `dir/name`, or `dir/stem (n).ext` with the first n that names no file.
std::filesystem::path unique_download_path(const std::filesystem::path& dir, std::string_view suggested);

std::filesystem::path downloads_folder();

void install_download_handler(WebKitWebContext* context);

}  // namespace pigmora::shell
