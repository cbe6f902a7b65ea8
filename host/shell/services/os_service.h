// The operating-system queries ("os"), answered from the running system.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/shell/service.h"

namespace pigmora::shell {

class OsService : public Service {
 public:
  std::string name() const override { return "os"; }
  std::vector<std::string> commands() const override;
  void handle(CommandCall call, Responder respond) override;

  // What `handle` answers, synchronously.
  CommandResult run(const CommandCall& call) const;
};

// A POSIX locale name ("en_US.UTF-8", "de_DE@euro", "pt_BR") as a BCP-47 tag
// ("en-US"); nullopt for "C", "POSIX" and empty names.
std::optional<std::string> bcp47_from_posix_locale(std::string_view name);

}  // namespace pigmora::shell
