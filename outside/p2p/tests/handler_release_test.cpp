// A device session whose last owner lets go on the session's own I/O thread, from inside
// its receive handler: a device serving a command holds the session while the client
// closes it and the server forgets it. The session must outlive the loop running in it
// (AddressSanitizer shows a use after free otherwise), end once and then be freed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "p2p/device_server.h"
#include "p2p/p2p_client.h"

namespace {

using namespace std::chrono_literals;

struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool inHandler = false;
  bool dropped = false;
};

TEST(HandlerReleaseTest, TheLastOwnerLettingGoInsideTheReceiveHandlerFreesTheSessionAfterItsLoop) {
  auto gate = std::make_shared<Gate>();
  auto ends = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<p2p::DeviceSession> owner;
  std::atomic<int> accepted = 0;
  std::string error;
  auto server = p2p::DeviceServer::start(
      "127.0.0.1:0",
      [&](std::shared_ptr<p2p::DeviceSession> session) {
        if (accepted++ > 0) return;  // the second client only makes the server forget the first
        std::weak_ptr<p2p::DeviceSession> weak = session;
        session->setReceiveHandler(0, [weak, gate] {
          auto open = weak.lock();  // held while the command is served
          if (!open) return;
          char buffer[64];
          int size = sizeof buffer;
          (void)open->read(0, buffer, &size, 0);
          std::unique_lock lock(gate->mutex);
          gate->inHandler = true;
          gate->changed.notify_all();
          gate->changed.wait_for(lock, 5s, [&] { return gate->dropped; });
          // `open` is now the last reference: it goes when this handler returns.
        });
        session->setEndHandler([ends] { ends->fetch_add(1); });
        std::lock_guard lock(gate->mutex);
        owner = std::move(session);
        gate->changed.notify_all();
      },
      &error);
  ASSERT_TRUE(server) << error;
  server->setDevice("CAM-1", {});

  p2p_handle first = 0;
  ASSERT_EQ(p2p_client_create("CAM-1", &first), P2P_OK);
  ASSERT_EQ(p2p_client_connect(first, server->initString().c_str(), 2000), P2P_OK);
  ASSERT_EQ(p2p_client_write(first, 0, "get_status.cgi?", 15), 15);
  std::weak_ptr<p2p::DeviceSession> watch;
  {
    std::unique_lock lock(gate->mutex);
    ASSERT_TRUE(gate->changed.wait_for(lock, 5s, [&] { return gate->inHandler && owner; }));
    watch = owner;
    owner->close();
    owner.reset();
  }
  // The server lets go of closed sessions when the next client comes.
  p2p_handle second = 0;
  ASSERT_EQ(p2p_client_create("CAM-1", &second), P2P_OK);
  EXPECT_EQ(p2p_client_connect(second, server->initString().c_str(), 2000), P2P_OK);
  for (int i = 0; i < 500 && watch.use_count() > 1; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(watch.use_count(), 1) << "only the handler holds the session now";
  {
    std::lock_guard lock(gate->mutex);
    gate->dropped = true;
    gate->changed.notify_all();
  }
  for (int i = 0; i < 500 && !watch.expired(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(watch.expired());
  for (int i = 0; i < 500 && ends->load() == 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(ends->load(), 1);
  p2p_client_destroy(first);
  p2p_client_destroy(second);
  server.reset();
  EXPECT_EQ(ends->load(), 1);
}

}  // namespace
