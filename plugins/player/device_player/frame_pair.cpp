/*
 * Draws into one buffer while the other is shown; Publish swaps the two, so equal-sized pictures
 * alternate between them without a new allocation.
 */
#include "device_player/frame_pair.h"

#include <new>

#include "plugin/player_log.h"

namespace device_player {

uint8_t* FramePair::Drawing(size_t bytes) {
  if (bytes == 0) return nullptr;
  // A use count above 1 means a Retain holder still has this buffer, so a fresh one replaces it.
  if (drawing_ != nullptr && drawing_.use_count() == 1 && drawing_->size() == bytes) return drawing_->data();
  try {
    drawing_ = std::make_shared<std::vector<uint8_t>>(bytes);
  } catch (const std::bad_alloc&) {
    PLAYER_LOG(error, "Failed to allocate render pixel buffer: size=%zu", bytes);
    drawing_.reset();
    return nullptr;
  }
  return drawing_->data();
}

void FramePair::Publish() {
  if (drawing_ == nullptr) return;
  std::swap(shown_, drawing_);
}

void FramePair::Clear() {
  shown_.reset();
  drawing_.reset();
}

}  // namespace device_player
