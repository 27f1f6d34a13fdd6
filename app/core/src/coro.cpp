#include "core/coro.h"

#include "logging/kq_log.h"

namespace core {

void logOperationFailure(const std::string& operation, const std::string& what) {
  KQLog::error(operation + " failed: " + what);
}

}  // namespace core
