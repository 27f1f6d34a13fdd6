// The name-to-value statements of one device reply, in the order the names first
// appeared; the first statement with a name wins.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace device {

class ReplyMap {
 public:
  using Entry = std::pair<std::string, std::string>;

  // False (and nothing changes) when the name is already there.
  bool insert(std::string name, std::string value);

  const std::string* find(std::string_view name) const;
  bool contains(std::string_view name) const { return find(name) != nullptr; }
  std::string value(std::string_view name, std::string fallback = {}) const;

  const std::vector<Entry>& entries() const { return entries_; }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

 private:
  std::vector<Entry> entries_;
  std::unordered_map<std::string, size_t> index_;
};

}  // namespace device
