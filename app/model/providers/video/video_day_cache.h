// The day cache of a cloud recording index: the very list a day request filled, by a
// key that always begins with the signed-in user's id, and the reference instant of its
// first use. A day more than 24 whole hours before that instant is answered from the
// cache; nearer days are always asked again. Cleared at sign-out (clearVideoIndexCaches).
#pragma once

#include <QDateTime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/clock.h"

namespace model {

template <typename Item>
class VideoDayCache {
 public:
  using List = std::vector<std::shared_ptr<Item>>;

  // True (and the cached items appended to `output`) when the day is old enough and held.
  bool serve(const std::string& key, const QDateTime& day, List& output) {
    if (!todayDate_) todayDate_ = core::Clock::instance().now();
    if (day.secsTo(*todayDate_) / 3600 <= 24) return false;
    const auto found = map_.find(key);
    if (found == map_.end()) return false;
    output.insert(output.end(), found->second->begin(), found->second->end());
    return true;
  }
  void store(const std::string& key, std::shared_ptr<List> list) { map_[key] = std::move(list); }
  void clear() {
    map_.clear();
    todayDate_.reset();
  }
  size_t size() const { return map_.size(); }

 private:
  std::optional<QDateTime> todayDate_;
  std::map<std::string, std::shared_ptr<List>> map_;
};

}  // namespace model
