// Test binary: start-up whose context step fails on its thread.
#include <stdexcept>

#include "src/lib/host.h"

namespace {
pigmora::config::AppContext failing_context(pigmora::assets::EmbeddedAssetTable) {
  throw std::runtime_error("compiled-in configuration unreadable");
}
}  // namespace

int main() { pigmora::run_host_with(failing_context); }
