/*
 * Builds the client's table on the first call, thread-safely, and shares it afterwards.
 */
#include "basedeps/durations.h"

namespace basedeps {

ClientDurations& clientDurations() {
  static ClientDurations durations;
  return durations;
}

}  // namespace basedeps
