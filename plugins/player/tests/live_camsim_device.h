// A device player on a camsim camera, logged in and live, as a talk owner needs it
// (camsim reads talk beside the live stream).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "camsim_fixture.h"
#include "device_player/ruv_device.h"
#include "p2p/app_source.h"
#include "p2p/command_wire.h"
#include "p2p/p2p_client.h"

namespace playertest {

struct LiveCamsimDevice {
  int64_t handle = 0;
  app_source_ptr source;

  // Connects to `id` with `password`, logs in, starts the live stream and reads it
  // into a live source; gtest failures when a step fails.
  void open(testsupport::CamsimFixture& camsim, const std::string& id, const std::string& password) {
    ASSERT_EQ(p2p_client_create(id.c_str(), &handle), P2P_OK);
    ASSERT_EQ(p2p_client_connect(handle, camsim.initString().c_str(), 5000), P2P_OK);
    const std::string login =
        p2p::wire::encodeCommand(p2p::wire::kRequestLogin, p2p::wire::encodeLogin("admin", password));
    ASSERT_EQ(p2p_client_write(handle, 0, login.data(), static_cast<int>(login.size())),
              static_cast<int>(login.size()));
    const std::string live =
        p2p::wire::encodeCommand(p2p::wire::kRequestCgi, "livestream.cgi?streamid=10&substream=1&");
    ASSERT_EQ(p2p_client_write(handle, 0, live.data(), static_cast<int>(live.size())), static_cast<int>(live.size()));
    void* arguments[] = {&handle};
    source = app_source_create(APP_SOURCE_LIVE, arguments, 1, nullptr);
    ASSERT_TRUE(source);
    app_source_start(source.get());
  }
  // The client handle goes once the device players on it are gone.
  void close() {
    source.reset();
    if (handle != 0) p2p_client_destroy(handle);
    handle = 0;
  }
};

}  // namespace playertest
