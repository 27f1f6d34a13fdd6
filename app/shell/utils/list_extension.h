// List helpers of the playback pages.
#pragma once

#include <algorithm>
#include <optional>

namespace shell {

struct ListExtension {
  // The element after the first one that passes `test`; none when none passes or it
  // is the last.
  template <typename List, typename Test>
  static std::optional<typename List::value_type> getNextElement(const List& list, Test test) {
    const auto found = std::find_if(list.begin(), list.end(), test);
    if (found == list.end() || std::next(found) == list.end()) return std::nullopt;
    return *std::next(found);
  }
};

}  // namespace shell
