// Cell captures run on the compositor's ticks. libobs takes a source's newest
// picture, and resizes the source's textures to it, on its render thread after our
// tick callbacks; a source drawn on another thread in between uploads the new
// picture into textures of the old size (a write past their end). So a device draws
// its cells only in a tick callback: camera workers ask for a capture and go on, and
// a caller that needs the picture before it goes on waits for the pass that takes it.
#pragma once

#include <chrono>

namespace device_player {

// What a tick pass runs: the captures a device was asked for.
class TickCaptures {
 public:
  // On the compositor's render thread, outside the graphics context.
  virtual void RunWantedCaptures() = 0;

 protected:
  ~TickCaptures() = default;
};

// From now on every tick pass runs the client's wanted captures.
void AddTickCaptures(TickCaptures* client);
// Waits for a pass that runs the client to end; no later pass calls it.
void RemoveTickCaptures(TickCaptures* client);
// Registers the tick callback once the graphics library runs (idempotent, cheap).
void EnsureCaptureTick();
// Waits until a whole pass ran that began after this call: true, or false when the
// compositor did not tick within `limit` (it stopped, or never ran).
[[nodiscard]] bool WaitForCapturePass(std::chrono::milliseconds limit);

}  // namespace device_player
