/*
 * Keeps handlers by exact name and by prefix behind one mutex, and a lookup tries the exact names
 * first.
 */
#include "family_registry.h"

#include <map>
#include <mutex>

namespace camsim {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, FamilyHandler, std::less<>> exact;
  std::map<std::string, FamilyHandler, std::less<>> prefixes;  // without the "*"
};

Registry& registry() {
  // Built on first use, so static registrars in other source files can call in whatever their
  // initialisation order.
  static Registry instance;
  return instance;
}

}  // namespace

void registerFamily(const std::string& name, FamilyHandler handler) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  if (!name.empty() && name.back() == '*') r.prefixes[name.substr(0, name.size() - 1)] = std::move(handler);
  else r.exact[name] = std::move(handler);
}

const FamilyHandler* findFamily(std::string_view name) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  // The pointer stays valid after the lock is released: std::map does not move its nodes and
  // nothing here erases one.
  if (auto it = r.exact.find(name); it != r.exact.end()) return &it->second;
  const FamilyHandler* best = nullptr;
  std::size_t bestLength = 0;
  for (const auto& [prefix, handler] : r.prefixes) {
    // The null test lets a bare "*" match, whose empty prefix has length 0 and so is not above
    // bestLength.
    if (name.substr(0, prefix.size()) == prefix && (best == nullptr || prefix.size() > bestLength)) {
      best = &handler;
      bestLength = prefix.size();
    }
  }
  return best;
}

}  // namespace camsim
