#include "player_binding/app_player_desktop.h"

#include <cmath>
#include <algorithm>
#include <limits>
#include <utility>

namespace player_binding {
namespace {

using engine::EncodableList;
using engine::EncodableMap;

EncodableValue I(int64_t value) { return integerItem(value); }
EncodableValue S(std::string value) { return EncodableValue(std::move(value)); }

std::unique_ptr<EncodableValue> args(EncodableList items) {
  return std::make_unique<EncodableValue>(std::move(items));
}

int clampVolume(int64_t volume) { return static_cast<int>(std::clamp<int64_t>(volume, 0, 150)); }

// No value (or anything but a bool) becomes false.
core::Result<bool> toBool(const PlayerReply& reply) {
  if (!reply) return core::Result<bool>::failure(reply.errorCode, reply.errorMessage);
  const bool* value = reply.value->GetIf<bool>();
  return core::Result<bool>::success(value != nullptr && *value);
}

// A texture id or a native error code; no value (or no integer) becomes -2.
core::Result<int64_t> toTexture(const PlayerReply& reply) {
  if (!reply) return core::Result<int64_t>::failure(reply.errorCode, reply.errorMessage);
  if (const auto* v32 = reply.value->GetIf<int32_t>()) return core::Result<int64_t>::success(*v32);
  if (const auto* v64 = reply.value->GetIf<int64_t>()) return core::Result<int64_t>::success(*v64);
  return core::Result<int64_t>::success(-2);
}

core::Result<std::optional<std::string>> toText(const PlayerReply& reply) {
  using R = core::Result<std::optional<std::string>>;
  if (!reply) return R::failure(reply.errorCode, reply.errorMessage);
  const auto* text = reply.value->GetIf<std::string>();
  return R::success(text ? std::optional<std::string>(*text) : std::nullopt);
}

core::Result<std::optional<int64_t>> toInteger(const PlayerReply& reply) {
  using R = core::Result<std::optional<int64_t>>;
  if (!reply) return R::failure(reply.errorCode, reply.errorMessage);
  if (const auto* v32 = reply.value->GetIf<int32_t>()) return R::success(*v32);
  if (const auto* v64 = reply.value->GetIf<int64_t>()) return R::success(*v64);
  return R::success(std::nullopt);
}

}  // namespace

bool isTrue(const PlayerReply& reply) {
  if (!reply) return false;
  const bool* value = reply.value->GetIf<bool>();
  return value != nullptr && *value;
}

AppPlayerDesktop& AppPlayerDesktop::instance() {
  static auto* facade = new AppPlayerDesktop();
  return *facade;
}

AppPlayerDesktop::AppPlayerDesktop(std::string library) : viewport_(std::move(library)) {}

EncodableValue AppPlayerDesktop::guardValue(Guard guard) const {
  switch (guard) {
    case Guard::isInit:
      return isInit_ ? EncodableValue(*isInit_) : EncodableValue();
    case Guard::falseValue:
      return EncodableValue(false);
    case Guard::minusOne:
      return EncodableValue(int32_t{-1});
    case Guard::noValue:
      break;
  }
  return EncodableValue();
}

QCoro::Task<PlayerReply> AppPlayerDesktop::call(const char* method, std::optional<Guard> guard,
                                                std::unique_ptr<EncodableValue> arguments) {
  if (guard && !open()) co_return PlayerReply::success(guardValue(*guard));
  QCoro::Task<PlayerReply> sent = AppPlayerDesktopPlatform::instance().invoke(method, std::move(arguments));
  PlayerReply reply = co_await std::move(sent);
  co_return reply;
}

QCoro::Task<core::Result<std::optional<std::string>>> AppPlayerDesktop::getPlatformVersion() {
  auto sent = call("getPlatformVersion", std::nullopt, nullptr);
  const PlayerReply reply = co_await std::move(sent);
  co_return toText(reply);
}

QCoro::Task<PlayerReply> AppPlayerDesktop::initialOBS(std::string appDir, double dpi, std::string companyName,
                                                      std::string productName, int64_t sourceCount0,
                                                      int64_t sourceCount1, int64_t sourceCount2) {
  auto sent = call("initialOBS", std::nullopt,
                   args({S(std::move(appDir)), EncodableValue(dpi), S(std::move(companyName)),
                         S(std::move(productName)), I(sourceCount0), I(sourceCount1), I(sourceCount2)}));
  PlayerReply reply = co_await std::move(sent);
  if (reply) {
    const bool* value = reply.value->GetIf<bool>();
    isInit_ = value ? std::optional<bool>(*value) : std::nullopt;
  }
  co_return reply;
}

QCoro::Task<PlayerReply> AppPlayerDesktop::initialOBSOnce(std::string appDir, double dpi, std::string companyName,
                                                          std::string productName, int64_t sourceCount0,
                                                          int64_t sourceCount1, int64_t sourceCount2) {
  if (open()) co_return PlayerReply::success(EncodableValue(true));
  if (const auto running = starting_) {
    auto answer = platform::SharedReply<PlayerReply>::wait(running);
    PlayerReply reply = co_await answer;
    co_return reply;
  }
  const auto running = std::make_shared<platform::SharedReply<PlayerReply>>();
  starting_ = running;
  PlayerReply reply = PlayerReply::failure("exception", "the player start ended with an exception");
  try {
    auto sent = initialOBS(std::move(appDir), dpi, std::move(companyName), std::move(productName), sourceCount0,
                           sourceCount1, sourceCount2);
    reply = co_await std::move(sent);
  } catch (...) {
    // The waiters are answered before the error goes on to this caller.
    if (starting_ == running) starting_.reset();
    running->set(reply);
    throw;
  }
  if (starting_ == running) starting_.reset();
  running->set(reply);
  co_return reply;
}

QCoro::Task<PlayerReply> AppPlayerDesktop::updateDeviceInfo(int64_t clientPtr, EncodableMap values) {
  values[EncodableValue("clientPtr")] = I(clientPtr);
  return call("updateDeviceInfo", Guard::isInit, std::make_unique<EncodableValue>(std::move(values)));
}

QCoro::Task<PlayerReply> AppPlayerDesktop::updateUserInfo(EncodableMap values) {
  return call("updateUserInfo", Guard::isInit, std::make_unique<EncodableValue>(std::move(values)));
}

QCoro::Task<core::Result<bool>> AppPlayerDesktop::updateCurrMode(int64_t mode) {
  auto sent = call("updateCurrMode", Guard::isInit, args({I(mode)}));
  const PlayerReply reply = co_await std::move(sent);
  co_return toBool(reply);
}

QCoro::Task<PlayerReply> AppPlayerDesktop::setLayoutType(int64_t mode, int64_t layoutType) {
  return call("setLayoutType", Guard::isInit, args({I(mode), I(layoutType)}));
}

QCoro::Task<PlayerReply> AppPlayerDesktop::setPageId(int64_t mode, int64_t layoutType, int64_t page) {
  return call("setPageId", Guard::isInit, args({I(mode), I(layoutType), I(page)}));
}

QCoro::Task<PlayerReply> AppPlayerDesktop::switchPosition(int64_t mode, int64_t from, int64_t to) {
  return call("switchPosition", Guard::isInit, args({I(mode), I(from), I(to)}));
}

QCoro::Task<core::Result<bool>> AppPlayerDesktop::expandLiveSources(int64_t count) {
  auto sent = call("expandLiveSources", Guard::falseValue, args({I(count)}));
  const PlayerReply reply = co_await std::move(sent);
  co_return toBool(reply);
}

QCoro::Task<core::Result<int64_t>> AppPlayerDesktop::renderScene(int64_t mode, int64_t layoutType,
                                                                 std::optional<int64_t> position) {
  EncodableList items{I(mode), I(layoutType)};
  if (position) items.push_back(I(*position));
  auto sent = call("renderScene", Guard::minusOne, args(std::move(items)));
  const PlayerReply reply = co_await std::move(sent);
  co_return toTexture(reply);
}

QCoro::Task<core::Result<int64_t>> AppPlayerDesktop::renderRegisterScene2(int64_t layoutType, int64_t page) {
  auto sent = call("renderRegisterScene2", Guard::minusOne, args({I(0), I(layoutType), I(page), I(0)}));
  const PlayerReply reply = co_await std::move(sent);
  co_return toTexture(reply);
}

QCoro::Task<core::Result<int64_t>> AppPlayerDesktop::renderRegisterRangeScene(int64_t layoutType,
                                                                              int64_t basePosition, int64_t capacity,
                                                                              int64_t page, int64_t kind) {
  auto sent = call("renderRegisterRangeScene", Guard::minusOne,
                   args({I(0), I(layoutType), I(basePosition), I(capacity), I(page), I(kind)}));
  const PlayerReply reply = co_await std::move(sent);
  co_return toTexture(reply);
}

QCoro::Task<core::Result<bool>> AppPlayerDesktop::unregistRenderScene(int64_t textureId,
                                                                      std::optional<int64_t> sourceTextureId) {
  EncodableList items{I(textureId)};
  if (sourceTextureId) items.push_back(I(*sourceTextureId));
  auto sent = call("unregistRenderScene", Guard::isInit, args(std::move(items)));
  const PlayerReply reply = co_await std::move(sent);
  co_return toBool(reply);
}

QCoro::Task<core::Result<bool>> AppPlayerDesktop::setRenderSceneSendFrameEnabled(int64_t textureId, bool enabled) {
  auto sent = call("setRenderSceneSendFrameEnabled", Guard::falseValue, args({I(textureId), EncodableValue(enabled)}));
  const PlayerReply reply = co_await std::move(sent);
  co_return toBool(reply);
}

QCoro::Task<PlayerReply> AppPlayerDesktop::createIpcServer(std::string pipeName) {
  return call("createIpcServer", Guard::isInit, args({S(std::move(pipeName))}));
}

QCoro::Task<PlayerReply> AppPlayerDesktop::createIpcClient(std::string pipeName) {
  return call("createIpcClient", std::nullopt, args({S(std::move(pipeName))}));
}

QCoro::Task<PlayerReply> AppPlayerDesktop::livePlay(int64_t clientPtr, std::vector<int64_t> positions,
                                                    int64_t liveMask) {
  EncodableList cells;
  for (int64_t position : positions) cells.push_back(I(position));
  return call("livePlay", Guard::isInit, args({I(clientPtr), EncodableValue(std::move(cells)), I(liveMask)}));
}

QCoro::Task<PlayerReply> AppPlayerDesktop::quitLivePlay(int64_t clientPtr, int64_t quitCode, int64_t targetChannel) {
  return call("quitLivePlay", Guard::isInit, args({I(clientPtr), I(targetChannel), I(quitCode)}));
}

QCoro::Task<core::Result<std::optional<std::vector<int32_t>>>> AppPlayerDesktop::getLivePositions(int64_t clientPtr) {
  using R = core::Result<std::optional<std::vector<int32_t>>>;
  auto sent = call("getLivePositions", Guard::noValue, args({I(clientPtr)}));
  const PlayerReply reply = co_await std::move(sent);
  if (!reply) co_return R::failure(reply.errorCode, reply.errorMessage);
  if (const auto* packed = reply.value->GetIf<std::vector<int32_t>>()) co_return R::success(*packed);
  const auto* list = reply.value->GetIf<EncodableList>();
  if (list == nullptr) co_return R::success(std::nullopt);
  std::vector<int32_t> positions;
  for (const EncodableValue& item : *list) {
    if (const auto* position = item.GetIf<int32_t>()) positions.push_back(*position);
  }
  co_return R::success(std::move(positions));
}

QCoro::Task<PlayerReply> AppPlayerDesktop::switchRecordLive(int64_t clientPtr, int64_t a, int64_t b) {
  return call("switchRecordLive", Guard::isInit, args({I(clientPtr), I(a), I(b)}));
}

QCoro::Task<PlayerReply> AppPlayerDesktop::recordPlay(int64_t clientPtr, int64_t a, int64_t b, int64_t c, int64_t d,
                                                      std::string fileName) {
  return call("recordPlay", Guard::isInit,
              args({I(clientPtr), I(a), I(b), I(c), I(d), S(std::move(fileName))}));
}

QCoro::Task<PlayerReply> AppPlayerDesktop::quitRecordPlay(int64_t clientPtr, std::optional<int64_t> channel) {
  return call("quitRecordPlay", Guard::isInit,
              args({I(clientPtr), channel ? I(*channel) : EncodableValue()}));
}

QCoro::Task<PlayerReply> AppPlayerDesktop::cloudReplay(int64_t clientPtr, int64_t a, int64_t b, std::string key,
                                                       std::vector<std::string> files, std::string localPath) {
  EncodableList addresses;
  for (std::string& file : files) addresses.push_back(S(std::move(file)));
  return call("cloudReplay", Guard::isInit,
              args({I(clientPtr), I(a), I(b), S(std::move(key)), EncodableValue(std::move(addresses)),
                    S(std::move(localPath))}));
}

QCoro::Task<PlayerReply> AppPlayerDesktop::quitCloudReplay(int64_t clientPtr) {
  return call("quitCloudReplay", Guard::isInit, args({I(clientPtr)}));
}

QCoro::Task<PlayerReply> AppPlayerDesktop::cacheRecordSource(int64_t clientPtr, int64_t recordSize, int64_t a,
                                                             int64_t b, std::string recordName, bool isCloud,
                                                             std::string exportName) {
  return call("cacheRecordSource", Guard::isInit,
              args({I(clientPtr), I(recordSize), I(a), I(b), S(std::move(recordName)), EncodableValue(isCloud),
                    S(std::move(exportName))}));
}

QCoro::Task<PlayerReply> AppPlayerDesktop::cancelCacheRecordSource(int64_t clientPtr, bool isCloud) {
  return call("cancelCacheRecordSource", Guard::isInit, args({I(clientPtr), EncodableValue(isCloud)}));
}

QCoro::Task<PlayerReply> AppPlayerDesktop::playFileByPath(int64_t clientPtr, std::string path, bool audioOn,
                                                          int64_t startSeconds) {
  return call("playFileByPath", Guard::isInit,
              args({I(clientPtr), S(std::move(path)), EncodableValue(audioOn), I(startSeconds)}));
}

QCoro::Task<PlayerReply> AppPlayerDesktop::setPause(int64_t clientPtr, int64_t mode, bool paused, int64_t channel) {
  return call("setPause", Guard::isInit, args({I(clientPtr), I(mode), EncodableValue(paused), I(channel)}));
}

QCoro::Task<PlayerReply> AppPlayerDesktop::setReplaySpeed(int64_t clientPtr, int64_t mode, double speed) {
  return call("setReplaySpeed", Guard::isInit, args({I(clientPtr), I(mode), EncodableValue(speed)}));
}

std::map<int64_t, bool> AppPlayerDesktop::*AppPlayerDesktop::soundStateMap(int64_t mode) {
  static constexpr std::map<int64_t, bool> AppPlayerDesktop::*kMaps[] = {
      &AppPlayerDesktop::audioLiveState_, &AppPlayerDesktop::audioLocalState_, &AppPlayerDesktop::audioCloudState_};
  return mode >= 0 && mode <= 2 ? kMaps[mode] : nullptr;
}

std::map<int64_t, int> AppPlayerDesktop::*AppPlayerDesktop::soundVolumeMap(int64_t mode) {
  static constexpr std::map<int64_t, int> AppPlayerDesktop::*kMaps[] = {&AppPlayerDesktop::audioLiveVolumeState_,
                                                                       &AppPlayerDesktop::audioLocalVolumeState_,
                                                                       &AppPlayerDesktop::audioCloudVolumeState_};
  return mode >= 0 && mode <= 2 ? kMaps[mode] : nullptr;
}

QCoro::Task<PlayerReply> AppPlayerDesktop::switchAudio(int64_t clientPtr, int64_t mode, bool on, int64_t channel) {
  auto sent = call("switchAudio", Guard::isInit, args({I(clientPtr), I(mode), EncodableValue(on), I(channel)}));
  PlayerReply reply = co_await std::move(sent);
  if (auto states = soundStateMap(mode); states && open() && isTrue(reply)) (this->*states)[clientPtr] = on;
  co_return reply;
}

QCoro::Task<PlayerReply> AppPlayerDesktop::setAudioVolume(int64_t clientPtr, int64_t mode, int64_t volume,
                                                          int64_t channel) {
  const int clamped = clampVolume(volume);
  auto sent = call("setAudioVolume", Guard::isInit, args({I(clientPtr), I(mode), I(clamped), I(channel)}));
  PlayerReply reply = co_await std::move(sent);
  if (auto volumes = soundVolumeMap(mode); volumes && open() && isTrue(reply)) (this->*volumes)[clientPtr] = clamped;
  co_return reply;
}

QCoro::Task<PlayerReply> AppPlayerDesktop::switchInputAudio(int64_t clientPtr, bool on) {
  auto sent = call("switchInputAudio", Guard::isInit, args({I(clientPtr), EncodableValue(on)}));
  PlayerReply reply = co_await std::move(sent);
  if (open() && isTrue(reply)) audioInputState_[clientPtr] = on;
  co_return reply;
}

QCoro::Task<PlayerReply> AppPlayerDesktop::setAudioInputVolume(int64_t clientPtr, int64_t volume) {
  const int clamped = clampVolume(volume);
  auto sent = call("setAudioInputVolume", Guard::isInit, args({I(clientPtr), I(clamped)}));
  PlayerReply reply = co_await std::move(sent);
  if (open() && isTrue(reply)) audioInputVolumeState_[clientPtr] = clamped;
  co_return reply;
}

QCoro::Task<PlayerReply> AppPlayerDesktop::digitalZoom(int64_t clientPtr, int64_t channel, int64_t level) {
  return call("digitalZoom", Guard::isInit, args({I(clientPtr), I(0), I(channel), I(level)}));
}

QCoro::Task<PlayerReply> AppPlayerDesktop::snapshot(int64_t clientPtr, int64_t mode, int64_t channel,
                                                    std::string path, double scale, bool alternative) {
  return call("snapshot", Guard::isInit,
              args({I(clientPtr), I(mode), I(channel), S(std::move(path)), EncodableValue(scale),
                    EncodableValue(alternative)}));
}

QCoro::Task<core::Result<std::optional<std::string>>> AppPlayerDesktop::getFileAttribute(std::string path) {
  auto sent = call("getFileAttribute", std::nullopt, args({S(std::move(path)), S("duration")}));
  const PlayerReply reply = co_await std::move(sent);
  co_return toText(reply);
}

QCoro::Task<PlayerReply> AppPlayerDesktop::setFileAttribute(std::string path, std::string value) {
  return call("setFileAttribute", std::nullopt, args({S(std::move(path)), S("duration"), S(std::move(value))}));
}

QCoro::Task<core::Result<std::optional<int64_t>>> AppPlayerDesktop::getMediaVideoStreamCount(std::string path) {
  auto sent = call("getMediaVideoStreamCount", std::nullopt, std::make_unique<EncodableValue>(std::move(path)));
  const PlayerReply reply = co_await std::move(sent);
  co_return toInteger(reply);
}

QCoro::Task<core::Result<std::optional<int64_t>>> AppPlayerDesktop::computeKqFileDurationSeconds(std::string path) {
  auto sent = call("computeKqFileDurationSeconds", std::nullopt, std::make_unique<EncodableValue>(std::move(path)));
  const PlayerReply reply = co_await std::move(sent);
  co_return toInteger(reply);
}

QCoro::Task<core::Result<std::optional<int64_t>>> AppPlayerDesktop::getMediaDurationSeconds(std::string path) {
  auto sent = call("getMediaDurationSeconds", std::nullopt, std::make_unique<EncodableValue>(std::move(path)));
  const PlayerReply reply = co_await std::move(sent);
  // A probe may give fractions of a second: the whole seconds count.
  if (reply) {
    if (const auto* seconds = reply.value->GetIf<double>(); seconds && std::isfinite(*seconds) && std::abs(*seconds) < 1e15) {
      co_return core::Result<std::optional<int64_t>>::success(int64_t(*seconds));
    }
  }
  co_return toInteger(reply);
}

QCoro::Task<PlayerReply> AppPlayerDesktop::releaseVideoSourceAtPosition(int64_t mode, int64_t position,
                                                                        int64_t placeholderKind,
                                                                        std::string imagePath) {
  return call("releaseVideoSourceAtPosition", std::nullopt,
              args({I(mode), I(position), I(placeholderKind), S(std::move(imagePath))}));
}

std::optional<bool> AppPlayerDesktop::getAudioState(int64_t clientPtr) const {
  auto it = audioLiveState_.find(clientPtr);
  return it == audioLiveState_.end() ? std::nullopt : std::optional<bool>(it->second);
}

int AppPlayerDesktop::getAudioVolume(int64_t clientPtr, int mode) const {
  const auto map = soundVolumeMap(mode);
  if (map == nullptr) return 100;
  const std::map<int64_t, int>& volumes = this->*map;
  auto it = volumes.find(clientPtr);
  return it == volumes.end() ? 100 : it->second;
}

std::optional<bool> AppPlayerDesktop::getAudioInputState(int64_t clientPtr) const {
  auto it = audioInputState_.find(clientPtr);
  return it == audioInputState_.end() ? std::nullopt : std::optional<bool>(it->second);
}

int AppPlayerDesktop::getAudioInputVolume(int64_t clientPtr) const {
  auto it = audioInputVolumeState_.find(clientPtr);
  return it == audioInputVolumeState_.end() ? 100 : it->second;
}

bool AppPlayerDesktop::setSceneItemViewportTransform(int32_t mode, int32_t layoutType, int32_t position, double scale,
                                                     double offsetX, double offsetY) {
  if (!open()) return false;
  const std::optional<int32_t> result = viewport_.setTransform(mode, layoutType, position, scale, offsetX, offsetY);
  return result.value_or(0) != 0;
}

bool AppPlayerDesktop::resetSceneItemViewportTransform(int32_t mode, int32_t layoutType, int32_t position) {
  if (!open()) return false;
  return viewport_.resetTransform(mode, layoutType, position).value_or(0) != 0;
}

}  // namespace player_binding
