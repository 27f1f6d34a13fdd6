/*
 * Fills a buffer from getrandom, asking again after short reads and signal interruptions; after
 * false, part may be written.
 */
#include "core/secure_random.h"

#include <sys/random.h>

#include <cerrno>

namespace core {

bool fillSecureRandom(uint8_t* out, size_t size) {
  while (size > 0) {
    const ssize_t got = ::getrandom(out, size, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    out += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

}  // namespace core
