// The process-wide client handle table and its counted references.
#include <chrono>
#include <thread>

#include "device_fixture.h"

namespace {

using namespace std::chrono_literals;

class HandleTableTest : public DeviceServerTest {};

TEST_F(HandleTableTest, HandlesComeFromTheHighRangeAndAreNeverReused) {
  p2p_handle a = 0, b = 0;
  ASSERT_EQ(p2p_client_create("CAM-1", &a), P2P_OK);
  ASSERT_EQ(p2p_client_destroy(a), P2P_OK);
  ASSERT_EQ(p2p_client_create("CAM-1", &b), P2P_OK);
  EXPECT_GE(a, P2P_HANDLE_FIRST);
  EXPECT_GT(b, a);
  EXPECT_EQ(p2p_client_destroy(b), P2P_OK);
  int state = 0;
  EXPECT_EQ(p2p_client_state(a, &state), P2P_ERR_INVALID_HANDLE);
  EXPECT_EQ(p2p_client_state(0, &state), P2P_ERR_INVALID_HANDLE);
}

TEST_F(HandleTableTest, DestroyedWhileAcquiredStaysUntilReleased) {
  p2p_handle handle = 0;
  ASSERT_EQ(p2p_client_create("CAM-1", &handle), P2P_OK);
  ASSERT_EQ(p2p_client_connect(handle, init.c_str(), 2000), P2P_OK);
  ASSERT_EQ(p2p_client_acquire(handle), P2P_OK);
  ASSERT_EQ(p2p_client_acquire(handle), P2P_OK);

  // A reader blocked on the stream wakes when the owner destroys the handle.
  int readAnswer = 0;
  std::thread reader([&] {
    char buf[16];
    int size = 16;
    readAnswer = p2p_client_read(handle, P2P_CHANNEL_LIVE, buf, &size, -1);
  });
  std::this_thread::sleep_for(50ms);
  ASSERT_EQ(p2p_client_destroy(handle), P2P_OK);
  reader.join();
  EXPECT_EQ(readAnswer, P2P_ERR_SESSION_CLOSED_CALLED);

  int state = -1;
  ASSERT_EQ(p2p_client_state(handle, &state), P2P_OK);
  EXPECT_EQ(state, P2P_CLIENT_DESTROYED);
  EXPECT_EQ(p2p_client_acquire(handle), P2P_ERR_CLIENT_DESTROYED);
  EXPECT_EQ(p2p_client_destroy(handle), P2P_ERR_CLIENT_DESTROYED);
  EXPECT_EQ(p2p_client_connect(handle, init.c_str(), 500), P2P_ERR_CLIENT_DESTROYED);
  char id[P2P_DEVICE_ID_MAX + 1];
  EXPECT_EQ(p2p_client_get_device_id(handle, id, sizeof id), P2P_OK);
  EXPECT_STREQ(id, "CAM-1");

  EXPECT_EQ(p2p_client_release(handle), P2P_OK);
  EXPECT_EQ(p2p_client_state(handle, &state), P2P_OK);  // one reference left
  EXPECT_EQ(p2p_client_release(handle), P2P_OK);
  EXPECT_EQ(p2p_client_state(handle, &state), P2P_ERR_INVALID_HANDLE);
  EXPECT_EQ(p2p_client_release(handle), P2P_ERR_INVALID_HANDLE);
}

TEST_F(HandleTableTest, ReleaseWithoutAcquireIsRefused) {
  const auto handle = makeClient();
  EXPECT_EQ(p2p_client_release(handle), P2P_ERR_INVALID_PARAMETER);
  ASSERT_EQ(p2p_client_acquire(handle), P2P_OK);
  EXPECT_EQ(p2p_client_release(handle), P2P_OK);
  int state = -1;
  EXPECT_EQ(p2p_client_state(handle, &state), P2P_OK);
  EXPECT_EQ(state, P2P_CLIENT_IDLE);
}

TEST_F(HandleTableTest, DeviceIdChangesOnlyWhileNotConnected) {
  const auto handle = makeClient("OLD-ID");
  ASSERT_EQ(p2p_client_set_device_id(handle, "CAM-1"), P2P_OK);
  ASSERT_EQ(p2p_client_connect(handle, init.c_str(), 2000), P2P_OK);
  EXPECT_EQ(p2p_client_set_device_id(handle, "OTHER"), P2P_ERR_BUSY);
  ASSERT_EQ(p2p_client_disconnect(handle), P2P_OK);
  EXPECT_EQ(p2p_client_set_device_id(handle, "OTHER"), P2P_OK);
  char small[3];
  EXPECT_EQ(p2p_client_get_device_id(handle, small, sizeof small), P2P_ERR_INVALID_PARAMETER);
}

TEST_F(HandleTableTest, DestroyDuringConnectEndsIt) {
  p2p::DeviceEntry slow;
  slow.connectDelayMs = 5000;
  server->setDevice("CAM-1", slow);
  p2p_handle handle = 0;
  ASSERT_EQ(p2p_client_create("CAM-1", &handle), P2P_OK);
  ASSERT_EQ(p2p_client_acquire(handle), P2P_OK);
  std::thread destroyer([&] {
    std::this_thread::sleep_for(100ms);
    p2p_client_destroy(handle);
  });
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(p2p_client_connect(handle, init.c_str(), 10000), P2P_ERR_CLIENT_DESTROYED);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
  destroyer.join();
  EXPECT_EQ(p2p_client_release(handle), P2P_OK);
}

}  // namespace
