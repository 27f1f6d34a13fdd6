/*
 * Pushes bytes through an eight-byte ring past its capacity, around its end and after its
 * teardown, and checks the count each call returns.
 */
#include <gtest/gtest.h>

#include <vector>

#include "media/ring_buffer.h"

namespace {

TEST(RingBuffer, KeepsOneByteFreeWrapsAndDropsTheRest) {
  std::vector<uint8_t> storage(8);
  ring_buffer ring;
  ring_buffer_init(&ring, storage.data(), storage.size());
  const uint8_t data[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  EXPECT_EQ(ring_buffer_write(&ring, data, 10), 7u);
  EXPECT_EQ(ring_buffer_readable(&ring), 7u);
  EXPECT_EQ(ring_buffer_write(&ring, data, 1), 0u);

  uint8_t out[10] = {};
  EXPECT_EQ(ring_buffer_read(&ring, out, 5), 5u);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 5), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  // Two unread bytes plus these three stay under the limit of seven. They are the values 8 to 10,
  // so the next read must give 6 to 10 in one unbroken run.
  EXPECT_EQ(ring_buffer_write(&ring, data + 7, 3), 3u);  // wraps around the end
  EXPECT_EQ(ring_buffer_read(&ring, out, 10), 5u);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 5), (std::vector<uint8_t>{6, 7, 8, 9, 10}));
  EXPECT_EQ(ring_buffer_readable(&ring), 0u);

  ring_buffer_write(&ring, data, 4);
  ring_buffer_clear(&ring);
  EXPECT_EQ(ring_buffer_readable(&ring), 0u);
  EXPECT_EQ(ring.readPos, 0u);
  ring_buffer_deinit(&ring);
  EXPECT_EQ(ring_buffer_write(&ring, data, 4), 0u);
  EXPECT_EQ(ring_buffer_read(&ring, out, 4), 0u);
}

}  // namespace
