// The one working file scope of this process, shared by the dialog service
// (which adds picked files) and the file service (which tests paths).
#pragma once

#include <memory>

#include "host/shell/access/path_scope.h"

namespace pigmora::shell {

// The system folders behind the base-folder variables, from GLib.
BaseDirs system_base_dirs();

std::shared_ptr<FsScope> process_file_scope();

}  // namespace pigmora::shell
