// The six host services, each made with its defaults.
#pragma once

#include <memory>

#include "host/shell/service.h"

namespace pigmora::shell {

std::unique_ptr<Service> make_shell_open_service();
std::unique_ptr<Service> make_dialog_service();
std::unique_ptr<Service> make_fs_service();
std::unique_ptr<Service> make_os_service();
std::unique_ptr<Service> make_http_service();
std::unique_ptr<Service> make_updater_service();

}  // namespace pigmora::shell
