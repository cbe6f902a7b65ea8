// Native save and open dialogs (GTK's file chooser). A picked file joins the
// working file scope before the page hears the answer.
#pragma once

#include <memory>

#include "host/shell/access/path_scope.h"
#include "host/shell/service.h"

namespace pigmora::shell {

struct FileFilterSpec {
  std::string name;
  std::vector<std::string> extensions;
};

struct FileDialogOptions {
  std::optional<std::string> title;
  std::optional<std::string> defaultPath;
  std::vector<FileFilterSpec> filters;
  bool multiple = false;
  bool directory = false;
};

// Reads {"options": {...}} (or the options object itself); throws
// std::invalid_argument on wrong types.
FileDialogOptions read_dialog_options(const nlohmann::json& args);

std::unique_ptr<Service> make_dialog_service(std::shared_ptr<FsScope> scope);

}  // namespace pigmora::shell
