// The process's peak resident size so far (the kernel's high-water mark), in bytes.
// Memory figures of a probe are this value after it against the same value before it:
// the growth of the peak, so what the process had already touched before is not counted.
#pragma once

#include <sys/resource.h>

#include <cstdint>

namespace testsupport {

inline int64_t peakResidentBytes() {
  rusage usage{};
  if (::getrusage(RUSAGE_SELF, &usage) != 0) return -1;
  return static_cast<int64_t>(usage.ru_maxrss) * 1024;
}

}  // namespace testsupport
