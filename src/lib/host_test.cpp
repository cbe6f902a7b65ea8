/*
 * Checks start-up from outside and inside. One test runs a separate binary whose context step
 * throws and compares its exit code and error output. The others build the application in this
 * process, without running it, to check service order, thread constants and the browser folder
 * setting.
 */
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "host/config/app_context.h"
#include "host/shell/services/core_services.h"
#include "host/shell/services/host_services.h"
#include "host/shell/shell.h"
#include "src/lib/host.h"

namespace pigmora {
namespace {

struct ProcessRun {
  // Stays -1 when the command could not be started or was ended by a signal, so neither passes for
  // a real exit code.
  int exitCode = -1;
  std::string stderrText;
};

ProcessRun run_binary(const std::string& command) {
  ProcessRun run;
  // The order matters: stderr is first pointed at the pipe, and only then is stdout discarded.
  // Reversed, both would be lost.
  std::string full = command + " 2>&1 1>/dev/null";
  FILE* pipe = popen(full.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 512> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe)) run.stderrText += buffer.data();
  int status = pclose(pipe);
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

TEST(HostStartup, FailingContextEndsWith101AndOneLine) {
  // No display: the failure must come before any window is attempted.
  ProcessRun run = run_binary(std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + PIGMORA_FAILING_CONTEXT_BIN +
                       " --any --arguments here");
  EXPECT_EQ(run.exitCode, 101);
  // The whole text is compared, so an extra warning on stderr also fails the test.
  EXPECT_EQ(run.stderrText,
            "creating the generated application context failed: compiled-in configuration unreadable\n");
}

TEST(HostStartup, ContextThreadNameIs32Characters) {
  // The full name is longer than the 15 characters the kernel keeps, so a thread listing shows
  // "context-builder".
  EXPECT_EQ(kContextThreadName.size(), 32u);
  EXPECT_EQ(kContextThreadStack, 8388608u);
}

TEST(HostStartup, ServicesInitialiseInOrderAfterTheCoreServices) {
  shell::Builder builder;
  builder.register_service(shell::make_shell_open_service());
  builder.register_service(shell::make_dialog_service());
  builder.register_service(shell::make_fs_service());
  builder.register_service(shell::make_os_service());
  builder.register_service(shell::make_http_service());
  builder.register_service(shell::make_updater_service());
  // Before the build, the builder lists only what was registered here. The eight core services
  // appear in front once the application is built.
  EXPECT_EQ(builder.service_names(),
            (std::vector<std::string>{"shell", "dialog", "fs", "os", "http", "updater"}));
  auto app = std::move(builder).build(config::build_app_context(assets::embedded_asset_table()));
  // ASSERT and not EXPECT, because the lines below use the application.
  ASSERT_TRUE(app.ok()) << app.error();
  EXPECT_EQ(app.get()->service_order(),
            (std::vector<std::string>{"path", "event", "window", "webview", "app", "resources", "image", "menu",
                                      "shell", "dialog", "fs", "os", "http", "updater"}));
}

TEST(HostStartup, NoFixedRuntimeLeavesTheBrowserFolderVariableAlone) {
  // The preset value gives the test something to lose: a build that set or cleared the variable
  // would change it.
  setenv("WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", "/preset/value", 1);
  shell::Builder builder;
  auto app = std::move(builder).build(config::build_app_context(assets::embedded_asset_table()));
  ASSERT_TRUE(app.ok());
  EXPECT_STREQ(getenv("WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"), "/preset/value");

  // A fixed runtime's relative path is joined to the given folder, while the bootstrapper setting
  // yields no folder at all.
  config::BundleConfig fixed{{}, config::FixedRuntime{"runtime/webview2"}};
  EXPECT_EQ(shell::fixed_runtime_folder(fixed, "/opt/pigmora"), "/opt/pigmora/runtime/webview2");
  config::BundleConfig installed{{}, config::DownloadBootstrapper{true}};
  EXPECT_EQ(shell::fixed_runtime_folder(installed, "/opt/pigmora"), std::nullopt);
}

}  // namespace
}  // namespace pigmora
