#include "core/recovery_times.h"

namespace core {

RecoveryTimes& RecoveryTimes::current() {
  static RecoveryTimes times;
  return times;
}

}  // namespace core
