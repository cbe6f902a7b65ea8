// The file service ("fs"): file reads and writes limited to the file scope.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/shell/access/path_scope.h"
#include "host/shell/service.h"
#include "host/shell/services/descriptor_table.h"

namespace pigmora::shell {

class FsService : public Service {
 public:
  // `scope` is the process's working file scope, the same instance the dialog
  // service adds picked files to. The configured fs scope arrives with each
  // call (`CommandCall::scope`).
  explicit FsService(std::shared_ptr<FsScope> scope,
                     std::shared_ptr<DescriptorTable> files = DescriptorTable::process());
  ~FsService() override;

  std::string name() const override { return "fs"; }
  std::vector<std::string> commands() const override;
  void handle(CommandCall call, Responder respond) override;

  // What `handle` answers, synchronously.
  CommandResult run(const CommandCall& call);

  // Closes a file opened by "open"; false for an unknown id.
  bool close(std::uint32_t rid);

 private:
  CommandResult open(const std::string& path, const nlohmann::json& options, const std::string& anchor);
  std::string anchor_of(const std::string& path) const;
  CommandResult write(const CommandRequest& request);

  std::shared_ptr<FsScope> scope_;
  std::shared_ptr<DescriptorTable> files_;
};

}  // namespace pigmora::shell
