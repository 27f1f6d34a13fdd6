// A camsim device read by a live source over P2P, its video frames pushed into a
// camera source of the compositor, as the live road feeds a cell.
#pragma once

#include <obs.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "camsim_fixture.h"
#include "layout_geometry/layout_geometry.h"
#include "p2p/app_source.h"
#include "p2p/command_wire.h"
#include "p2p/p2p_client.h"
#include "scene/source_entry.h"
#include "scene_fixture.h"

namespace scenetest {

// One camsim device read by a live source; its video frames go into a camera source.
class CamsimFeed {
 public:
  CamsimFeed(const testsupport::CamsimFixture& camsim, const std::string& device, obs_source_t* camera)
      : camera_(camera) {
    if (p2p_client_create(device.c_str(), &handle_) != P2P_OK) return;
    if (p2p_client_connect(handle_, camsim.initString().c_str(), 5000) != P2P_OK) return;
    // camsim answers commands only after a login (its reply is not read here).
    const std::string login = p2p::wire::encodeCommand(p2p::wire::kRequestLogin, p2p::wire::encodeLogin("admin", "pw"));
    if (p2p_client_write(handle_, 0, login.data(), static_cast<int>(login.size())) != static_cast<int>(login.size()))
      return;
    void* arguments[] = {&handle_};
    source_ = app_source_create(APP_SOURCE_LIVE, arguments, 1, nullptr);
    if (!source_) return;
    app_source_start(source_.get());
    const std::string command =
        p2p::wire::encodeCommand(p2p::wire::kRequestCgi, "livestream.cgi?streamid=10&substream=1&");
    p2p_client_write(handle_, 0, command.data(), static_cast<int>(command.size()));
    pump_ = std::thread([this] { Pump(); });
  }
  ~CamsimFeed() {
    stop_ = true;
    if (pump_.joinable()) pump_.join();
    if (source_) app_source_destroy(source_.get());
    if (handle_ != 0) p2p_client_destroy(handle_);
  }
  bool running() const { return pump_.joinable(); }

 private:
  void Pump() {
    app_source_frame frame;
    while (!stop_) {
      if (app_source_video_read(source_.get(), &frame) <= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      const bool key = frame.head.type == 0 || frame.head.type == 16;
      corvane_frame_desc desc{frame.head.type, static_cast<uint32_t>(frame.payload.size()),
                              CORVANE_FRAME_DECODE | (key ? CORVANE_FRAME_KEY : 0u), frame.payload.data()};
      corvane_source_user_func(camera_, &desc, desc.length, 0, nullptr);
    }
  }

  obs_source_t* camera_;
  int64_t handle_ = 0;
  app_source_ptr source_;
  std::thread pump_;
  std::atomic<bool> stop_{false};
};

// Whether a cell shows a camsim picture: its colour bars give many colours, the
// placeholders one.
inline bool ShowsStream(const Frame& f, int layout_type, int cell) {
  layout_geometry::Rect rect;
  EXPECT_TRUE(
      layout_geometry::CellRect(layout_type, cell, static_cast<float>(f.width), static_cast<float>(f.height), &rect));
  std::set<int> colours;
  const int y = static_cast<int>(rect.y + rect.h * 0.6f);
  for (int i = 1; i < 16; ++i) {
    const Rgb c = f.At(static_cast<int>(rect.x + rect.w * i / 16.0f), y);
    colours.insert((c.r / 32) << 6 | (c.g / 32) << 3 | (c.b / 32));
  }
  return colours.size() >= 4;
}

}  // namespace scenetest
