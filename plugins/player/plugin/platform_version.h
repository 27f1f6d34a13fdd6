// The platform text of "getPlatformVersion" and the release of unused heap memory
// that goes with it.
#pragma once

#include <string>

namespace player {

// "Linux " followed by the kernel release.
std::string PlatformVersionText();
// Gives free heap memory back to the system.
void TrimWorkingSet();

}  // namespace player
