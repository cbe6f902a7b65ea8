// The shell's own services (paths, events, windows, web views, application
// queries, resources, images, menus), registered before the host's.
#pragma once

#include <memory>
#include <vector>

#include "host/config/app_context.h"
#include "host/shell/service.h"

namespace pigmora::shell {

std::vector<std::unique_ptr<Service>> make_core_services(const config::AppContext& context);

}  // namespace pigmora::shell
