#include "host/shell/access/open_pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace pigmora::shell {
namespace {

TEST(MayOpen, OpensMailTelephoneAndWebLinksOnly) {
  const std::pair<std::string_view, bool> table[] = {
      {"mailto:support@example.com", true},
      {"tel:+4930123", false},  // '+' is no word character
      {"tel:030123", true},
      {"https://example.com", true},
      {"http://example.com/x", true},
      {"https://ab", true},
      {"https://a", false},  // something must follow the first word character
      {"https://", false},
      {"mailto:", false},
      {"mailto:a\n", false},
      {"HTTPS://example.com", false},
      {"https:/example.com", false},
      {" https://example.com", false},
      {"file:///etc/passwd", false},
      {"/etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com", false},
      {"smb://server/share", false},
      {"https://-example.com", false},
      {"", false},
  };
  for (const auto& [target, expected] : table) EXPECT_EQ(may_open(target), expected) << target;
}

TEST(MayOpen, DecidesOnVeryLongTextsWithoutRunningOutOfStack) {
  EXPECT_TRUE(may_open("https://example.com/" + std::string(1 << 20, 'a')));
  EXPECT_FALSE(may_open("file://" + std::string(1 << 20, 'a')));
}

}  // namespace
}  // namespace pigmora::shell
