// Puts the live extension windows' service in place for every process kind: the
// locator entry the live page finds, the shell's slot, and the window page.
#pragma once

namespace live_extension {

void installLiveExtensionWindows();

}  // namespace live_extension
