// The global locator for one test: empty when the guard starts and emptied again
// (every entry deleted, the session's objects such as the device event bus with it)
// when the guard ends, whatever way the test ends. Declare it before the members
// that use locator entries, so that it ends after them.
#pragma once

#include "core/service_locator.h"

namespace testsupport {

class ScopedGlobalLocator {
 public:
  ScopedGlobalLocator() { core::Locator::global().reset(); }
  ~ScopedGlobalLocator() { core::Locator::global().reset(); }
  ScopedGlobalLocator(const ScopedGlobalLocator&) = delete;
  ScopedGlobalLocator& operator=(const ScopedGlobalLocator&) = delete;

  core::Locator& operator*() const { return core::Locator::global(); }
  core::Locator* operator->() const { return &core::Locator::global(); }
};

}  // namespace testsupport
