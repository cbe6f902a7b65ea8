// One wildcard matcher for labels, folder names and folder levels: greedy
// with one backtrack point, linear in practice and never exponential.
#pragma once

#include <cstddef>

namespace pigmora::shell {

// `pattern` and `text` are random-access sequences; `is_star(p)` says a
// pattern element matches any run of text elements, `same(p, t)` whether one
// pattern element matches one text element.
template <typename Pattern, typename Text, typename IsStar, typename Same>
bool wildcard_match(const Pattern& pattern, const Text& text, IsStar is_star, Same same) {
  constexpr std::size_t none = static_cast<std::size_t>(-1);
  std::size_t p = 0, t = 0, star = none, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && is_star(pattern[p])) {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && same(pattern[p], text[t])) {
      ++p;
      ++t;
    } else if (star != none) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && is_star(pattern[p])) ++p;
  return p == pattern.size();
}

}  // namespace pigmora::shell
