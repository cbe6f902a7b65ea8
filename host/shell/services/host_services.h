// The host services, each made with its defaults.
#pragma once

#include <memory>
#include <string>

#include "host/shell/service.h"

namespace pigmora::shell {

std::unique_ptr<Service> make_shell_open_service();
std::unique_ptr<Service> make_dialog_service();
std::unique_ptr<Service> make_fs_service();
std::unique_ptr<Service> make_os_service();
std::unique_ptr<Service> make_http_service();
std::unique_ptr<Service> make_updater_service();

// The shell-open service's own path: a mail, telephone or web link goes to
// the desktop's default handler; anything else is refused.
void open_with_desktop(std::string target, Responder respond);

}  // namespace pigmora::shell
