// Cell captures run on the compositor's render thread, once a frame, in its main
// render pass. libobs takes a source's newest picture, and resizes the source's
// textures to it, when it ticks the sources; a source drawn on another thread in
// between uploads the new picture into textures of the old size (a write past their
// end), and a source drawn before that tick (from a tick callback, which libobs runs
// first) shows its textures as the last tick left them, often not yet filled: a
// blank (all-zero) picture. So a device draws its cells with libobs only in this
// pass, after the tick: camera workers ask for a capture and go on, and a caller
// that needs the picture before it goes on waits for the pass that takes it.
//
// A cell that libobs does not draw otherwise is drawn on the CPU from the picture
// its camera source publishes (no libobs texture involved), and its first picture
// (after a binding, a refresh or a seek) does not wait for the next tick: it is
// drawn on the compositor's thread of passes made at once (scene/pass_requests.h).
#pragma once

#include <chrono>

typedef struct obs_source obs_source_t;

namespace device_player {

// What a tick pass runs: the captures a device was asked for.
class TickCaptures {
 public:
  // On the compositor's render thread, inside the graphics context. It must never
  // wait for a lock that another thread may hold while it waits for the graphics
  // context (such a capture is put off to the next pass instead).
  virtual void RunWantedCaptures() = 0;
  // On the thread of passes made at once, outside the graphics context: `source`
  // shows its first picture. The same rule on locks holds, and the graphics
  // context is never entered (the render thread may wait for this call). False when
  // a cell was busy (held by a view's pull): the call comes again shortly, a few
  // times, before the cell is left to the next pass.
  [[nodiscard]] virtual bool ShowFirstPicture(obs_source_t* source) = 0;

 protected:
  ~TickCaptures() = default;
};

// From now on every pass runs the client's wanted captures, and every first
// picture reaches it.
void AddTickCaptures(TickCaptures* client);
// Waits for a pass that runs the client to end; no later pass calls it.
void RemoveTickCaptures(TickCaptures* client);
// Registers the pass with the graphics library once it runs (idempotent, cheap).
void EnsureCaptureTick();
// Waits until a whole pass ran that began after this call: true, or false when the
// compositor did not render within `limit` (it stopped, or never ran).
[[nodiscard]] bool WaitForCapturePass(std::chrono::milliseconds limit);

}  // namespace device_player
