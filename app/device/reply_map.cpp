#include "device/reply_map.h"

namespace device {

bool ReplyMap::insert(std::string name, std::string value) {
  if (index_.count(name)) return false;
  index_.emplace(name, entries_.size());
  entries_.emplace_back(std::move(name), std::move(value));
  return true;
}

const std::string* ReplyMap::find(std::string_view name) const {
  const auto it = index_.find(std::string(name));
  return it == index_.end() ? nullptr : &entries_[it->second].second;
}

std::string ReplyMap::value(std::string_view name, std::string fallback) const {
  const std::string* found = find(name);
  return found ? *found : std::move(fallback);
}

}  // namespace device
