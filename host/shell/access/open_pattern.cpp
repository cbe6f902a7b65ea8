#include "host/shell/access/open_pattern.h"

#include <regex>
#include <string>

namespace pigmora::shell {

bool may_open(std::string_view target) {
  static const std::regex pattern(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)",
                                  std::regex::ECMAScript);
  // The answer depends on the first few characters only (the longest prefix is
  // "https://" plus two), while std::regex recurses once per character it
  // consumes: a long text would exhaust the stack, so only a head is tested.
  constexpr std::size_t kHead = 64;
  const std::string head(target.substr(0, kHead));
  return std::regex_search(head, pattern);
}

}  // namespace pigmora::shell
