// The program's own three commands, answered without the capability.
#pragma once

#include "host/shell/shell.h"

namespace pigmora {

bool app_command_handler(shell::OwnCommandRequest request);

}  // namespace pigmora
