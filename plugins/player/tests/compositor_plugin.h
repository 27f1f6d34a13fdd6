// The player plugin on a real engine with the compositor started under the test
// display, for the tests that play through the method channel: start-up, the
// six-item player events, and the top-left cell of a page texture.
#pragma once

#include <QCoreApplication>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "basedeps/main_thread_runner.h"
#include "channel_calls.h"
#include "engine/engine.h"
#include "plugin/desk_player_plugin.h"
#include "qt_main_thread_runner.h"
#include "scene/video_layout_manager.h"

namespace playertest {

struct PlayerEvent {
  std::string name;
  int64_t a = 0;
  int64_t b = 0;
  int64_t c = 0;
  int64_t d = 0;
};

struct CompositorPlugin {
  engine::Engine* engine = nullptr;  // never deleted: the compositor runs until the process ends
  bool started = false;              // "initialOBS" answered true
};

// Registers the plugin with the default services on a new engine, starts the
// compositor (canvas `width` × `height`, 15 fps) and sets user "u1". `made` hears of
// every device player the plugin makes.
inline CompositorPlugin StartCompositorPlugin(
    int width, int height, std::function<void(int64_t, const std::shared_ptr<player::DevicePlayer>&)> made) {
  CompositorPlugin out;
  IMainThreadRunner::setInstance(std::make_unique<QtMainThreadRunner>());
  out.engine = new engine::Engine();
  player::VideoLayoutManager::GetInstance()->SetCanvas(player::CanvasSettings{static_cast<uint32_t>(width), static_cast<uint32_t>(height), 15});
  player::PlayerServices services = player::DefaultPlayerServices();
  services.makeDevicePlayer = [make = services.makeDevicePlayer, made = std::move(made)](int64_t handle) {
    auto device = make(handle);
    if (made) made(handle, device);
    return device;
  };
  player::DeskPlayerPlugin::RegisterWithRegistrar(out.engine->GetRegistrarForPlugin("DeskPlayerPluginCApi"),
                                                  std::move(services));
  using engine::EncodableList;
  using engine::EncodableValue;
  const std::string app_path = QCoreApplication::applicationDirPath().toStdString();
  out.started = CallMethod(*out.engine, "initialOBS",
                           EncodableValue(EncodableList{EncodableValue(app_path), EncodableValue(96.0),
                                                        EncodableValue(""), EncodableValue(""),
                                                        EncodableValue(int32_t{64}), EncodableValue(int32_t{16}),
                                                        EncodableValue(int32_t{16})})) == EncodableValue(true);
  engine::EncodableMap user{{EncodableValue("id"), EncodableValue("u1")}};
  CallMethod(*out.engine, "updateUserInfo", EncodableValue(user));
  return out;
}

// The events of `handle` (named `name`, or all) among the raw six-item events.
inline std::vector<PlayerEvent> PlayerEventsOf(const std::vector<engine::EncodableValue>& raw, int64_t handle,
                                               const std::string& name) {
  std::vector<PlayerEvent> out;
  for (const engine::EncodableValue& value : raw) {
    const auto* list = value.GetIf<engine::EncodableList>();
    if (list == nullptr || list->size() != 6 || (*list)[0].LongValue() != handle) continue;
    PlayerEvent e{std::get<std::string>((*list)[1]), (*list)[2].LongValue(), (*list)[3].LongValue(),
                  (*list)[4].LongValue(), (*list)[5].LongValue()};
    if (name.empty() || e.name == name) out.push_back(e);
  }
  return out;
}

// The top-left quarter of a page texture pulled at the canvas size (RGBA rows).
inline std::vector<uint8_t> PullTopLeftCell(engine::Engine& engine, int64_t texture_id, int width, int height) {
  const engine::PixelBuffer* frame = engine.texture_source()->CopyFrame(texture_id, width, height);
  if (frame == nullptr || frame->width != static_cast<size_t>(width)) return {};
  std::vector<uint8_t> cell;
  cell.reserve(static_cast<size_t>(width / 2) * (height / 2) * 4);
  for (int y = 0; y < height / 2; ++y) {
    const uint8_t* row = frame->buffer + static_cast<size_t>(y) * frame->width * 4;
    cell.insert(cell.end(), row, row + (width / 2) * 4);
  }
  return cell;
}

// Mean absolute difference of two pictures' bytes; huge when their sizes differ.
inline double MeanDifference(const std::vector<uint8_t>& x, const std::vector<uint8_t>& y) {
  if (x.size() != y.size() || x.empty()) return 1e9;
  double sum = 0;
  for (size_t i = 0; i < x.size(); ++i) sum += std::abs(int(x[i]) - int(y[i]));
  return sum / static_cast<double>(x.size());
}

}  // namespace playertest
