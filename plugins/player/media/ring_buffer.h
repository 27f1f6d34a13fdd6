// A byte ring over caller storage. One byte of the capacity stays free so that a
// full ring and an empty one differ. Not thread-safe: callers lock.
#pragma once

#include <cstddef>
#include <cstdint>

struct ring_buffer {
  uint8_t* storage = nullptr;
  size_t capacity = 0;
  size_t readPos = 0;
  size_t writePos = 0;
};

void ring_buffer_init(ring_buffer* ring, uint8_t* storage, size_t capacity);
// Writes up to the free space, wrapping; the rest is dropped. Returns bytes written.
size_t ring_buffer_write(ring_buffer* ring, const uint8_t* bytes, size_t n);
size_t ring_buffer_readable(const ring_buffer* ring);
// Reads up to n bytes, wrapping. Returns bytes read.
size_t ring_buffer_read(ring_buffer* ring, uint8_t* out, size_t n);
void ring_buffer_clear(ring_buffer* ring);
void ring_buffer_deinit(ring_buffer* ring);
