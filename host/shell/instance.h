// One studio per workspace, and automation only for the test driver: the
// start-up checks that decide what this process may do before it touches
// any storage.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pigmora::shell {

// Holds an exclusive lock on `path` (created 0600) until the process ends,
// however it ends; the descriptor is closed on exec, so no child keeps it.
// Answers 0 when the lock is ours, EWOULDBLOCK when another process holds
// it, or the errno that kept the file from opening.
int hold_instance_lock(const std::string& path);

// "127.0.0.1:9222", "[::1]:9222" or "localhost:9222": a loopback host and a port.
bool is_loopback_address(std::string_view address);

// The file name of the parent process's executable, if it can be read.
std::optional<std::string> parent_executable_name();

// Automation (a WebDriver session through the inspector server) only when
// WebKitWebDriver started this process and asks on a loopback address.
bool automation_allowed(const char* inspectorAddress, const std::optional<std::string>& parentName);

// The user-data folder a process with this environment uses (XDG_DATA_HOME,
// else HOME/.local/share), as GLib works it out.
std::string user_data_dir_of(const char* xdgDataHome, const char* home);

}  // namespace pigmora::shell
