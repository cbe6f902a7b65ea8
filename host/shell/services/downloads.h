// Page downloads land in the user's Downloads folder under their proposed
// name; an existing file is never overwritten. The page hears where each one
// landed.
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

// The page event that tells it where a download of `url` landed (`path`), or
// why it failed (`error`, empty when it did not).
inline constexpr std::string_view kDownloadOutcomeEvent = "pigmora-download";
std::string download_outcome_script(std::string_view url, std::string_view path, std::string_view error);

// `origin`: the app's own origin, the only page that is told where files landed.
void install_download_handler(WebKitWebContext* context, std::string_view origin);

}  // namespace pigmora::shell
