#include "placement_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "await_task.h"
#include "core/clock.h"
#include "pages/app_video_preview/packed_int32_dynamic.h"
#include "platform/platform_messenger.h"

namespace pages::placement_test {

std::optional<LiveCellStream> FakeSources::streamOfTexture(int textureId) const {
  const auto it = streams.find(textureId);
  if (it == streams.end()) return std::nullopt;
  return it->second;
}

std::vector<int> FakeSources::liveTexturesOf(const std::string& deviceId) const {
  const auto it = textures.find(deviceId);
  return it == textures.end() ? std::vector<int>{} : it->second;
}

int FakeSources::liveChannelCount(const std::string& deviceId) const {
  const auto it = channelCounts.find(deviceId);
  return it == channelCounts.end() ? 1 : it->second;
}

QCoro::Task<bool> FakeSources::routePreview(LiveExtensionPreviewRequest request) {
  routed.push_back(std::move(request));
  co_return routeAnswer;
}

PlayerOnFakeChannel::PlayerOnFakeChannel() { platform::setPlatformMessenger(engine.app_messenger()); }

PlayerOnFakeChannel::~PlayerOnFakeChannel() { platform::setPlatformMessenger(nullptr); }

void PlayerOnFakeChannel::open() {
  channel.answer("initialOBS", engine::EncodableValue(true));
  ASSERT_TRUE(testsupport::awaitTask(player.initialOBS("/app", 1.0, "", "P", 64, 16, 16)));
}

FakeSavedSource::FakeSavedSource() : box(core::KvStore::open(boxPath())) {}

QCoro::Task<void> FakeSavedSource::hydrateNvrChannels(std::string) {
  if (hydrateDelay.count() == 0) co_return;
  auto wait = core::sleepFor(hydrateDelay);
  co_await std::move(wait);
}

std::string FakeSavedSource::boxPath() const { return dir.filePath("RUVAppSettings.sqlite").toStdString(); }

void FakeSavedSource::store(const std::string& deviceId, std::vector<int64_t> positions) {
  ASSERT_TRUE(box->set(savedLivePositionKey(*userId, deviceId), core::KvValue(std::move(positions))));
}

void PlacementWorld::show(int position, int texture, const std::string& deviceId, int channel) {
  cells.textureIds.update([&](std::vector<int>& ids) { ids[static_cast<size_t>(position)] = texture; });
  sources.streams[std::abs(texture)] = {deviceId, channel};
}

void PlacementWorld::fill(int from, int to) {
  for (int p = from; p < to; ++p) show(p, 1000 + p, "OTHER", p);
}

void PlacementWorld::refreshSaved() { ASSERT_TRUE(testsupport::awaitTaskVoid(saved.refreshSnapshot(true))); }

}  // namespace pages::placement_test
