// Process start-up: builder, services, handlers, context, build, run.
#pragma once

#include "host/assets/asset_table.h"
#include "host/config/app_context.h"
#include "host/shell/shell.h"

namespace pigmora {

using ContextBuilder = config::AppContext (*)(assets::EmbeddedAssetTable);

// Never returns: the process ends with the application, or with exit code
// 101 on a start-up failure.
[[noreturn]] void run_host();

// The same, with the context step replaceable (test binaries only).
[[noreturn]] void run_host_with(ContextBuilder build_context);

bool setup_hook(shell::App& app, std::string& error);

// The thread that builds the context: 8 MiB stack, and a name saying so.
inline constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;
inline constexpr std::string_view kContextThreadName = "context-builder:generated-AppCtx";

}  // namespace pigmora
