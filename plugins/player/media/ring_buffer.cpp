#include "media/ring_buffer.h"

#include <algorithm>
#include <cstring>

void ring_buffer_init(ring_buffer* ring, uint8_t* storage, size_t capacity) {
  if (ring == nullptr) return;
  ring->storage = storage;
  ring->capacity = storage != nullptr ? capacity : 0;
  ring->readPos = 0;
  ring->writePos = 0;
}

size_t ring_buffer_readable(const ring_buffer* ring) {
  if (ring == nullptr || ring->capacity == 0) return 0;
  return (ring->writePos + ring->capacity - ring->readPos) % ring->capacity;
}

size_t ring_buffer_write(ring_buffer* ring, const uint8_t* bytes, size_t n) {
  if (ring == nullptr || ring->capacity < 2 || bytes == nullptr) return 0;
  const size_t free_space = ring->capacity - 1 - ring_buffer_readable(ring);
  const size_t total = std::min(n, free_space);
  if (total == 0) return 0;
  const size_t first = std::min(total, ring->capacity - ring->writePos);
  std::memcpy(ring->storage + ring->writePos, bytes, first);
  std::memcpy(ring->storage, bytes + first, total - first);
  ring->writePos = (ring->writePos + total) % ring->capacity;
  return total;
}

size_t ring_buffer_read(ring_buffer* ring, uint8_t* out, size_t n) {
  if (ring == nullptr || out == nullptr) return 0;
  const size_t total = std::min(n, ring_buffer_readable(ring));
  if (total == 0) return 0;
  const size_t first = std::min(total, ring->capacity - ring->readPos);
  std::memcpy(out, ring->storage + ring->readPos, first);
  std::memcpy(out + first, ring->storage, total - first);
  ring->readPos = (ring->readPos + total) % ring->capacity;
  return total;
}

void ring_buffer_clear(ring_buffer* ring) {
  if (ring == nullptr) return;
  ring->readPos = 0;
  ring->writePos = 0;
}

void ring_buffer_deinit(ring_buffer* ring) {
  if (ring == nullptr) return;
  ring->storage = nullptr;
  ring->capacity = 0;
  ring->readPos = 0;
  ring->writePos = 0;
}
