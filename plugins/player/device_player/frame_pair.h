// The two picture stores behind a cell's device texture: the shown one, which the UI
// is handed and may keep until its next pull, and the one the next picture is drawn
// into. A picture is shown only once it is drawn whole: a draw that fails, or comes
// out blank, leaves the shown picture as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace device_player {

class FramePair {
 public:
  // Storage of `bytes` that no reader holds and that is not shown, for the next
  // picture; null when `bytes` is 0 or the memory cannot be had.
  [[nodiscard]] uint8_t* Drawing(size_t bytes);
  // The picture drawn last becomes the shown one (nothing without a drawing).
  void Publish();
  // The shown picture; null before the first Publish.
  uint8_t* Shown() const { return shown_ != nullptr ? shown_->data() : nullptr; }
  // A reference that keeps the shown picture's storage; empty when none is shown.
  std::shared_ptr<void> Retain() const { return shown_; }
  void Clear();

 private:
  std::shared_ptr<std::vector<uint8_t>> shown_;
  std::shared_ptr<std::vector<uint8_t>> drawing_;
};

}  // namespace device_player
