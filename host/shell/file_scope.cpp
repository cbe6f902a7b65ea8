/*
 * Collects the user's folders from GLib under fixed names and builds the process's one file scope
 * from them on first use.
 */
#include "host/shell/file_scope.h"

#include <glib.h>

#include <filesystem>

namespace pigmora::shell {

BaseDirs system_base_dirs() {
  BaseDirs dirs;
  // A null or empty value is skipped, so an unknown folder is absent from the map instead of being
  // an empty path.
  auto put = [&](const char* name, const char* value) {
    if (value && *value) dirs.folders[name] = value;
  };
  namespace fs = std::filesystem;
  std::string home = g_get_home_dir();
  put("HOME", home.c_str());
  auto special = [](GUserDirectory d) { return g_get_user_special_dir(d); };
  const char* download = special(G_USER_DIRECTORY_DOWNLOAD);
  // Only this folder has a fallback: with home "/home/a" and no configured download folder it is
  // "/home/a/Downloads".
  put("DOWNLOAD", download ? download : (fs::path(home) / "Downloads").c_str());
  put("DOCUMENT", special(G_USER_DIRECTORY_DOCUMENTS));
  put("DESKTOP", special(G_USER_DIRECTORY_DESKTOP));
  put("PICTURE", special(G_USER_DIRECTORY_PICTURES));
  put("VIDEO", special(G_USER_DIRECTORY_VIDEOS));
  put("AUDIO", special(G_USER_DIRECTORY_MUSIC));
  put("PUBLIC", special(G_USER_DIRECTORY_PUBLIC_SHARE));
  put("TEMPLATE", special(G_USER_DIRECTORY_TEMPLATES));
  put("CACHE", g_get_user_cache_dir());
  put("CONFIG", g_get_user_config_dir());
  put("DATA", g_get_user_data_dir());
  put("LOCALDATA", g_get_user_data_dir());
  put("RUNTIME", g_get_user_runtime_dir());
  put("TEMP", g_get_tmp_dir());
  return dirs;
}

std::shared_ptr<FsScope> process_file_scope() {
  // Initialised once, even when threads race to the first call. The folders are read at that
  // moment, so later changes to the environment have no effect.
  static std::shared_ptr<FsScope> scope = std::make_shared<FsScope>(system_base_dirs());
  return scope;
}

}  // namespace pigmora::shell
