#include "plugin/platform_version.h"

#include <malloc.h>
#include <sys/utsname.h>

namespace player {

std::string PlatformVersionText() {
  struct utsname name {};
  if (uname(&name) != 0) return "Linux ";
  return std::string("Linux ") + name.release;
}

void TrimWorkingSet() { malloc_trim(0); }

}  // namespace player
