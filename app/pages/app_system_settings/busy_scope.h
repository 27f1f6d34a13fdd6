// Sets a busy flag for the life of a scope and clears it at its end, also when an
// exception passes through. The flag must outlive the scope (a coroutine keeps the
// state that holds it).
#pragma once

#include "core/rx.h"

namespace pages {

class BusyScope {
 public:
  explicit BusyScope(core::Rx<bool>& flag) : flag_(flag) { flag_.set(true); }
  ~BusyScope() { flag_.set(false); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  core::Rx<bool>& flag_;
};

}  // namespace pages
