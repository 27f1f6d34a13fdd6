// Channels of an open session: exact reads, time-outs, queued bytes, closing, and
// eight channels carrying data both ways at once.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>
#include <numeric>
#include <thread>

#include "device_fixture.h"

namespace {

using namespace std::chrono_literals;

class ChannelTest : public DeviceServerTest {
 protected:
  void SetUp() override {
    DeviceServerTest::SetUp();
    handle = makeClient();
    ASSERT_EQ(p2p_client_connect(handle, init.c_str(), 2000), P2P_OK);
    device = acceptedSession();
    ASSERT_TRUE(device);
  }

  p2p_handle handle = 0;
  std::shared_ptr<p2p::DeviceSession> device;
};

TEST_F(ChannelTest, BytesTravelBothWaysAndReadsAreExact) {
  const std::string request = "get_status.cgi?";
  ASSERT_EQ(p2p_client_write(handle, 0, request.data(), static_cast<int>(request.size())),
            static_cast<int>(request.size()));
  std::string got(request.size(), '\0');
  int size = static_cast<int>(got.size());
  ASSERT_EQ(device->read(0, got.data(), &size, 2000), P2P_OK);
  EXPECT_EQ(got, request);

  ASSERT_EQ(device->write(1, "abcdef", 6), 6);
  // Wait until all six arrived, then read them in two exact parts.
  uint32_t available = 0;
  for (int i = 0; i < 200 && available < 6; ++i) {
    std::this_thread::sleep_for(5ms);
    p2p_client_check_buffer(handle, 1, nullptr, &available);
  }
  EXPECT_EQ(available, 6u);
  char part[4] = {};
  size = 4;
  ASSERT_EQ(p2p_client_read(handle, 1, part, &size, 1000), P2P_OK);
  EXPECT_EQ(std::string(part, 4), "abcd");
  size = 2;
  ASSERT_EQ(p2p_client_read(handle, 1, part, &size, 1000), P2P_OK);
  EXPECT_EQ(std::string(part, 2), "ef");
}

TEST_F(ChannelTest, ReadTimesOutWithWhatArrivedCopied) {
  ASSERT_EQ(device->write(2, "xyz", 3), 3);
  char buf[10] = {};
  int size = 10;
  EXPECT_EQ(p2p_client_read(handle, 2, buf, &size, 200), P2P_ERR_TIMEOUT);
  EXPECT_EQ(size, 3);
  EXPECT_EQ(std::string(buf, 3), "xyz");
  size = 1;
  EXPECT_EQ(p2p_client_read(handle, 2, buf, &size, 0), P2P_ERR_TIMEOUT);
  EXPECT_EQ(size, 0);
  size = 1;
  EXPECT_EQ(p2p_client_read(handle, P2P_CHANNEL_COUNT, buf, &size, 0), P2P_ERR_INVALID_PARAMETER);
}

TEST_F(ChannelTest, UnreadChannelQueuesUntilTheLimitAndDrains) {
  // The device reads nothing on channel 3: the kernel buffers fill, then our queue.
  std::vector<char> chunk(1 << 20, 'a');
  int answer = 0;
  std::size_t written = 0;
  for (int i = 0; i < 64; ++i) {
    answer = p2p_client_write(handle, P2P_CHANNEL_TALK, chunk.data(), static_cast<int>(chunk.size()));
    if (answer < 0) break;
    written += static_cast<std::size_t>(answer);
  }
  EXPECT_EQ(answer, P2P_ERR_BUFFER_FULL);
  uint32_t queued = 0;
  ASSERT_EQ(p2p_client_check_buffer(handle, P2P_CHANNEL_TALK, &queued, nullptr), P2P_OK);
  EXPECT_GT(queued, 0x3FFFFu);
  // Other channels are not held up by the full one.
  ASSERT_EQ(p2p_client_write(handle, 0, "ping", 4), 4);
  char ping[4];
  int size = 4;
  ASSERT_EQ(device->read(0, ping, &size, 2000), P2P_OK);

  std::vector<char> sink(written);
  size = static_cast<int>(written);
  ASSERT_EQ(device->read(P2P_CHANNEL_TALK, sink.data(), &size, 10000), P2P_OK);
  ASSERT_EQ(p2p_client_check_buffer(handle, P2P_CHANNEL_TALK, &queued, nullptr), P2P_OK);
  EXPECT_EQ(queued, 0u);
}

TEST_F(ChannelTest, DeviceCloseLetsReadsFinishThenReportsIt) {
  ASSERT_EQ(device->write(0, "bye", 3), 3);
  // A reader blocked without a time-out wakes when the device closes.
  char buf[8];
  int size = 8;
  std::thread closer([&] {
    std::this_thread::sleep_for(50ms);
    device->close();
  });
  EXPECT_EQ(p2p_client_read(handle, 0, buf, &size, -1), P2P_ERR_SESSION_CLOSED_REMOTE);
  closer.join();
  EXPECT_EQ(size, 3);
  size = 1;
  EXPECT_EQ(p2p_client_read(handle, 0, buf, &size, 100), P2P_ERR_SESSION_CLOSED_REMOTE);
  EXPECT_LT(p2p_client_write(handle, 0, "x", 1), 0);
  int state = -1;
  p2p_client_state(handle, &state);
  EXPECT_EQ(state, P2P_CLIENT_DISCONNECTED);
}

TEST_F(ChannelTest, ClientDisconnectEndsTheDeviceSession) {
  ASSERT_EQ(p2p_client_disconnect(handle), P2P_OK);
  char buf[1];
  int size = 1;
  EXPECT_EQ(device->read(0, buf, &size, 2000), P2P_ERR_SESSION_CLOSED_REMOTE);
  size = 1;
  EXPECT_EQ(p2p_client_read(handle, 0, buf, &size, 10), P2P_ERR_SESSION_CLOSED_CALLED);
  // The client can connect again.
  EXPECT_EQ(p2p_client_connect(handle, init.c_str(), 2000), P2P_OK);
}

TEST_F(ChannelTest, EightChannelsInterleaveBothWays) {
  constexpr int kBytes = 300000;
  auto pattern = [](int channel, int direction, int i) { return static_cast<char>((i * 7 + channel * 31 + direction) & 0xFF); };
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int ch = 0; ch < P2P_CHANNEL_COUNT; ++ch) {
    threads.emplace_back([&, ch] {  // client writes in uneven pieces
      std::vector<char> data(kBytes);
      for (int i = 0; i < kBytes; ++i) data[i] = pattern(ch, 0, i);
      for (int at = 0; at < kBytes;) {
        const int piece = std::min(kBytes - at, 1000 + ch * 777);
        if (p2p_client_write(handle, ch, data.data() + at, piece) != piece) ++failures;
        at += piece;
      }
    });
    threads.emplace_back([&, ch] {  // device writes one block
      std::vector<char> data(kBytes);
      for (int i = 0; i < kBytes; ++i) data[i] = pattern(ch, 1, i);
      if (device->write(ch, data.data(), kBytes) != kBytes) ++failures;
    });
    threads.emplace_back([&, ch] {  // device reads and checks
      std::vector<char> data(kBytes);
      int size = kBytes;
      if (device->read(ch, data.data(), &size, 20000) != P2P_OK) ++failures;
      for (int i = 0; i < kBytes; ++i)
        if (data[i] != pattern(ch, 0, i)) {
          ++failures;
          break;
        }
    });
    threads.emplace_back([&, ch] {  // client reads and checks
      std::vector<char> data(kBytes);
      int size = kBytes;
      if (p2p_client_read(handle, ch, data.data(), &size, 20000) != P2P_OK) ++failures;
      for (int i = 0; i < kBytes; ++i)
        if (data[i] != pattern(ch, 1, i)) {
          ++failures;
          break;
        }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
}

// Bytes written to the device side in pieces with pauses, while the client's I/O
// thread keeps waking for another channel: the reader takes them partly from the
// socket itself and partly from what the I/O thread queued, in order.
TEST_F(ChannelTest, AReaderOnItsSocketAndTheIoThreadKeepTheOrder) {
  constexpr int kBytes = 120000;
  auto pattern = [](int i) { return static_cast<char>((i * 13 + i / 251) & 0xFF); };
  std::atomic<bool> done{false};
  std::thread chatter([&] {  // wakes the client's I/O thread again and again
    while (!done) {
      (void)device->write(4, "ping", 4);
      std::this_thread::sleep_for(100us);
    }
  });
  std::thread writer([&] {
    std::vector<char> data(kBytes);
    for (int i = 0; i < kBytes; ++i) data[i] = pattern(i);
    for (int at = 0; at < kBytes; at += 1000) {
      (void)device->write(1, data.data() + at, std::min(1000, kBytes - at));
      if (at % 7000 == 0) std::this_thread::sleep_for(200us);
    }
  });
  std::vector<char> got(kBytes);
  int failures = 0;
  for (int at = 0; at < kBytes;) {
    int size = std::min(37, kBytes - at);
    if (p2p_client_read(handle, 1, got.data() + at, &size, 5000) != P2P_OK) ++failures;
    at += size;
    if (failures) break;
  }
  done = true;
  writer.join();
  chatter.join();
  EXPECT_EQ(failures, 0);
  for (int i = 0; i < kBytes; ++i) {
    if (got[i] != pattern(i)) {
      ADD_FAILURE() << "byte " << i << " out of order";
      break;
    }
  }
}

// A reader sizes its next read by what the channel says it holds and then waits for
// every byte of it: a count that takes the bytes the I/O thread is moving from the
// socket to its queue twice promises bytes that never come (at the end of a stream the
// read then waits until the session ends). Bytes arrive in small pieces while the
// count is asked again and again; it never says more than was sent and not read.
TEST_F(ChannelTest, TheReadableCountNeverPromisesBytesThatDidNotCome) {
  constexpr int kPieces = 4000;
  constexpr int kPiece = 300;
  std::atomic<int64_t> written{0};  // raised before each write: a bound of what can have come
  std::atomic<bool> done{false};
  std::thread writer([&] {
    const std::vector<char> piece(kPiece, 'r');
    for (int i = 0; i < kPieces; ++i) {
      written += kPiece;
      (void)device->write(P2P_CHANNEL_RECORD, piece.data(), kPiece);
      if (i % 8 == 0) std::this_thread::sleep_for(20us);
    }
    done = true;
  });
  int64_t read = 0;
  int64_t worst = 0;  // the most the count promised beyond what could have come
  std::vector<char> sink(64 * 1024);
  while (read < int64_t{kPieces} * kPiece) {
    uint32_t available = 0;
    ASSERT_EQ(p2p_client_check_buffer(handle, P2P_CHANNEL_RECORD, nullptr, &available), P2P_OK);
    worst = std::max(worst, int64_t{available} - (written.load() - read));
    // Now and then the count is taken at its word, as the record reader does.
    if (available > 0 && (read / kPiece) % 5 == 0) {
      int size = static_cast<int>(std::min<uint32_t>(available, static_cast<uint32_t>(sink.size())));
      ASSERT_EQ(p2p_client_read(handle, P2P_CHANNEL_RECORD, sink.data(), &size, 0), P2P_OK)
          << "the count promised " << available << " bytes, " << size << " were there";
      read += size;
    } else if (done) {
      int size = static_cast<int>(sink.size());
      (void)p2p_client_read(handle, P2P_CHANNEL_RECORD, sink.data(), &size, 20);
      read += size;
    }
  }
  writer.join();
  EXPECT_LE(worst, 0) << "bytes counted that had not come";
}

// What the callbacks of one client saw.
struct CallbackLog {
  std::mutex mutex;
  p2p_handle handle = 0;
  std::string received;  // channel 0, read on the I/O thread
  std::vector<int> channels;
  int ends = 0;
  std::thread::id thread;
  bool sameThread = true;

  void seen() {
    if (thread == std::thread::id()) thread = std::this_thread::get_id();
    sameThread = sameThread && thread == std::this_thread::get_id();
  }
  static void onReceive(void* context, int channel) {
    auto* log = static_cast<CallbackLog*>(context);
    char buffer[256];
    int size = sizeof buffer;
    p2p_client_read(log->handle, channel, buffer, &size, 0);
    std::lock_guard lock(log->mutex);
    log->seen();
    log->channels.push_back(channel);
    log->received.append(buffer, static_cast<std::size_t>(size));
  }
  static void onEnd(void* context) {
    auto* log = static_cast<CallbackLog*>(context);
    std::this_thread::sleep_for(50ms);  // a slow end still comes before disconnect returns
    std::lock_guard lock(log->mutex);
    log->seen();
    ++log->ends;
  }
  std::string text() {
    std::lock_guard lock(mutex);
    return received;
  }
};

TEST_F(ChannelTest, SessionCallbacksRunOnTheIoThreadAndEndBeforeDisconnectReturns) {
  CallbackLog log;
  log.handle = makeClient();
  const p2p_session_callbacks callbacks{1u << 0, &CallbackLog::onReceive, &CallbackLog::onEnd, &log, 0};
  ASSERT_EQ(p2p_client_set_session_callbacks(log.handle, &callbacks), P2P_OK);
  ASSERT_EQ(p2p_client_connect(log.handle, init.c_str(), 2000), P2P_OK);
  auto session = acceptedSession(1);
  ASSERT_TRUE(session);

  ASSERT_EQ(session->write(0, "hello", 5), 5);
  ASSERT_EQ(session->write(1, "media", 5), 5);  // not in the mask: left to readers
  char media[5];
  int size = 5;
  ASSERT_EQ(p2p_client_read(log.handle, 1, media, &size, 2000), P2P_OK);
  EXPECT_EQ(std::string(media, 5), "media");
  for (int i = 0; i < 200 && log.text() != "hello"; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(log.text(), "hello");

  ASSERT_EQ(p2p_client_disconnect(log.handle), P2P_OK);
  {
    std::lock_guard lock(log.mutex);
    EXPECT_EQ(log.ends, 1);  // already, not later
    EXPECT_EQ(log.channels, std::vector<int>{0});
    EXPECT_TRUE(log.sameThread);
  }

  // The callbacks hold for the next session too; the device's close ends it once.
  ASSERT_EQ(p2p_client_connect(log.handle, init.c_str(), 2000), P2P_OK);
  auto second = acceptedSession(2);
  ASSERT_TRUE(second);
  second->close();
  for (int i = 0; i < 200; ++i) {
    {
      std::lock_guard lock(log.mutex);
      if (log.ends == 2) break;
    }
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_EQ(p2p_client_destroy(log.handle), P2P_OK);
  std::lock_guard lock(log.mutex);
  EXPECT_EQ(log.ends, 2);
}

}  // namespace

namespace polled_channel {

// Waits on a descriptor for readability (or a hang-up): its poll revents, 0 on time-out.
short waitReadable(int fd, int timeoutMs) {
  pollfd state{fd, POLLIN, 0};
  return ::poll(&state, 1, timeoutMs) > 0 ? state.revents : 0;
}

TEST_F(ChannelTest, APolledChannelKeepsItsBytesInTheSocketForTheCallersPoll) {
  const p2p_handle client = makeClient();
  const p2p_session_callbacks callbacks{0, nullptr, nullptr, nullptr, 1u << 0};
  ASSERT_EQ(p2p_client_set_session_callbacks(client, &callbacks), P2P_OK);
  int fd = -1;
  EXPECT_EQ(p2p_client_channel_fd(client, 0, &fd), P2P_ERR_NOT_CONNECTED);
  ASSERT_EQ(p2p_client_connect(client, init.c_str(), 2000), P2P_OK);
  auto session = acceptedSession(1);
  ASSERT_TRUE(session);
  ASSERT_EQ(p2p_client_channel_fd(client, 0, &fd), P2P_OK);
  EXPECT_EQ(waitReadable(fd, 0), 0);

  ASSERT_EQ(session->write(0, "reply", 5), 5);
  ASSERT_TRUE(waitReadable(fd, 20000) & POLLIN);
  std::this_thread::sleep_for(20ms);  // the I/O thread had time to take them, and must not
  EXPECT_TRUE(waitReadable(fd, 0) & POLLIN);
  uint32_t available = 0;
  EXPECT_EQ(p2p_client_check_buffer(client, 0, nullptr, &available), P2P_OK);
  EXPECT_EQ(available, 5u);
  char buffer[64];
  int size = sizeof buffer;
  EXPECT_EQ(p2p_client_read(client, 0, buffer, &size, 0), P2P_ERR_TIMEOUT);  // all there was
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(size)), "reply");
  EXPECT_EQ(waitReadable(fd, 0), 0);

  // Bytes sent just before the end stay readable; then the descriptor reports the hang-up.
  ASSERT_EQ(session->write(0, "last", 4), 4);
  ASSERT_TRUE(waitReadable(fd, 20000) & POLLIN);
  session->close();
  for (int i = 0; i < 4000 && !(waitReadable(fd, 0) & POLLHUP); ++i) std::this_thread::sleep_for(5ms);
  ASSERT_TRUE(waitReadable(fd, 0) & POLLHUP);
  size = sizeof buffer;
  p2p_client_read(client, 0, buffer, &size, 0);
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(size)), "last");
  ::close(fd);
  ASSERT_EQ(p2p_client_destroy(client), P2P_OK);
}

}  // namespace polled_channel
