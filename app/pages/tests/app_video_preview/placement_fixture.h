// A small live page world for the placement tests: control states, live texture lists
// and channel counts from tables, real extension window contexts, a routing answer
// that records its requests, and saved positions over a settings box file.
#pragma once

#include <QCoroTask>
#include <QTemporaryDir>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/kv_store.h"
#include "engine/engine.h"
#include "fake_player_channel.h"
#include "player_binding/app_player_desktop.h"
#include "pages/app_video_preview/live_extension_contexts.h"
#include "pages/app_video_preview/live_placement_sources.h"
#include "pages/app_video_preview/main_cell_allocator.h"
#include "pages/app_video_preview/main_live_cells.h"
#include "pages/app_video_preview/saved_live_positions.h"

namespace pages::placement_test {

class FakeSources : public LivePlacementSources {
 public:
  std::map<int, LiveCellStream> streams;              // control states by texture id
  std::map<std::string, std::vector<int>> textures;   // deviceIdToVideoMapLivePlay
  std::map<std::string, int> channelCounts;           // absent: 1
  LiveExtensionContexts extensions;
  bool routeAnswer = false;
  std::vector<LiveExtensionPreviewRequest> routed;

  std::optional<LiveCellStream> streamOfTexture(int textureId) const override;
  std::vector<int> liveTexturesOf(const std::string& deviceId) const override;
  int liveChannelCount(const std::string& deviceId) const override;
  bool extensionPlays(const std::string& deviceId) const override { return extensions.hasStreamOwner(deviceId); }
  const LiveExtensionWindowContext* extensionContextFor(int position) const override {
    return extensions.contextForPosition(position);
  }
  QCoro::Task<bool> routePreview(LiveExtensionPreviewRequest request) override;
};

class FakeSavedSource : public SavedPositionSource {
 public:
  FakeSavedSource();
  QTemporaryDir dir;
  std::unique_ptr<core::KvStore> box;
  std::optional<int64_t> userId = 7;
  std::vector<SavedPositionDevice> devices;
  std::set<std::pair<std::string, int>> unavailable;
  std::vector<std::tuple<std::string, int, int>> heldNvrChannels;

  std::string boxPath() const;
  // Stores a device's saved list for the signed-in user.
  void store(const std::string& deviceId, std::vector<int64_t> positions);

  std::optional<int64_t> signedInUserId() const override { return userId; }
  core::KvStore* settingsBox() const override { return box.get(); }
  std::vector<SavedPositionDevice> desktopDevices() const override { return devices; }
  std::chrono::milliseconds hydrateDelay{0};  // on the clock
  QCoro::Task<void> hydrateNvrChannels(std::string) override;
  bool isNvrChannelUnavailable(const std::string& deviceId, int channel) const override {
    return unavailable.contains({deviceId, channel});
  }
  void holdSavedNvrChannel(const std::string& deviceId, int channel, int position) override {
    heldNvrChannels.emplace_back(deviceId, channel, position);
  }
};

// A player facade of its own on a fake native channel; `open` answers initialOBS.
struct PlayerOnFakeChannel {
  PlayerOnFakeChannel();
  ~PlayerOnFakeChannel();
  void open();
  engine::Engine engine;
  testsupport::FakePlayerChannel channel{engine.native_messenger()};
  player_binding::AppPlayerDesktop player{"libnone.so"};
};

// Cells, saved positions and the allocator over the two fakes.
struct PlacementWorld {
  FakeSources sources;
  FakeSavedSource savedSource;
  MainLiveCells cells{sources};
  SavedLivePositions saved{savedSource};
  MainCellAllocator allocator{cells, saved, sources};

  // Puts texture `texture` of (device, channel) at a main position (negative: broken).
  void show(int position, int texture, const std::string& deviceId, int channel);
  // Fills every main position in [from, to) with textures of a device "OTHER".
  void fill(int from, int to);
  void refreshSaved();
};

}  // namespace pages::placement_test
