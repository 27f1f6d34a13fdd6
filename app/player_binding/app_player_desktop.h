// The app logic's one road to the native player: every operation of the method channel
// "app_player_desktop", the guard that keeps the compositor and device calls closed until
// "initialOBS" answered true, the last accepted sound settings per client handle, and the
// two direct viewport calls into the loaded player library.
//
//   auto& player = AppPlayerDesktop::instance();
//   core::Result<int64_t> texture = co_await player.renderRegisterScene2(layoutType, page);
//
// Integers are sent in the codec's 32-bit form when they fit, else in the 64-bit form.
// A failed call (a channel error, no handler) is a failed result; guarded operations
// complete with their guard value, sending nothing, while `isInit` is not true.
#pragma once

#include <QCoroTask>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "engine/encodable_value.h"
#include "platform/shared_reply.h"
#include "player_binding/app_player_desktop_platform.h"
#include "player_binding/viewport_entry_points.h"

namespace player_binding {

using engine::EncodableValue;

class AppPlayerDesktop {
 public:
  // The process-wide facade.
  static AppPlayerDesktop& instance();
  // A facade of its own (tests); `library` names the player library file to look for among
  // the libraries the process has loaded.
  explicit AppPlayerDesktop(std::string library = kPlayerLibraryFileName);

  // The last answer of initialOBS: true, false, or none (answered without a value).
  const std::optional<bool>& isInit() const { return isInit_; }

  QCoro::Task<core::Result<std::optional<std::string>>> getPlatformVersion();
  QCoro::Task<PlayerReply> initialOBS(std::string appDir, double dpi, std::string companyName,
                                      std::string productName, int64_t sourceCount0, int64_t sourceCount1,
                                      int64_t sourceCount2);
  // "initialOBS" shared by every caller: while one is on its way a caller gets its answer
  // without sending another; after a true answer nothing is sent again and true is the
  // answer; after a false or failed one the next call sends again. Lets the start-up
  // begin the player before the page that needs it asks.
  QCoro::Task<PlayerReply> initialOBSOnce(std::string appDir, double dpi, std::string companyName,
                                          std::string productName, int64_t sourceCount0, int64_t sourceCount1,
                                          int64_t sourceCount2);
  QCoro::Task<PlayerReply> updateDeviceInfo(int64_t clientPtr, engine::EncodableMap values);
  QCoro::Task<PlayerReply> updateUserInfo(engine::EncodableMap values);
  QCoro::Task<core::Result<bool>> updateCurrMode(int64_t mode);
  QCoro::Task<PlayerReply> setLayoutType(int64_t mode, int64_t layoutType);
  QCoro::Task<PlayerReply> setPageId(int64_t mode, int64_t layoutType, int64_t page);
  QCoro::Task<PlayerReply> switchPosition(int64_t mode, int64_t from, int64_t to);
  QCoro::Task<core::Result<bool>> expandLiveSources(int64_t count);
  QCoro::Task<core::Result<int64_t>> renderScene(int64_t mode, int64_t layoutType,
                                                 std::optional<int64_t> position = std::nullopt);
  QCoro::Task<core::Result<int64_t>> renderRegisterScene2(int64_t layoutType, int64_t page);
  QCoro::Task<core::Result<int64_t>> renderRegisterRangeScene(int64_t layoutType, int64_t basePosition,
                                                              int64_t capacity, int64_t page, int64_t kind);
  QCoro::Task<core::Result<bool>> unregistRenderScene(int64_t textureId,
                                                      std::optional<int64_t> sourceTextureId = std::nullopt);
  QCoro::Task<core::Result<bool>> setRenderSceneSendFrameEnabled(int64_t textureId, bool enabled);
  QCoro::Task<PlayerReply> createIpcServer(std::string pipeName);
  QCoro::Task<PlayerReply> createIpcClient(std::string pipeName);
  QCoro::Task<PlayerReply> livePlay(int64_t clientPtr, std::vector<int64_t> positions, int64_t liveMask = -1);
  QCoro::Task<PlayerReply> quitLivePlay(int64_t clientPtr, int64_t quitCode = 0, int64_t targetChannel = -1);
  QCoro::Task<core::Result<std::optional<std::vector<int32_t>>>> getLivePositions(int64_t clientPtr);
  QCoro::Task<PlayerReply> switchRecordLive(int64_t clientPtr, int64_t a, int64_t b);
  QCoro::Task<PlayerReply> recordPlay(int64_t clientPtr, int64_t a, int64_t b, int64_t c, int64_t d,
                                      std::string fileName);
  QCoro::Task<PlayerReply> quitRecordPlay(int64_t clientPtr, std::optional<int64_t> channel);
  QCoro::Task<PlayerReply> cloudReplay(int64_t clientPtr, int64_t a, int64_t b, std::string key,
                                       std::vector<std::string> files, std::string localPath);
  QCoro::Task<PlayerReply> quitCloudReplay(int64_t clientPtr);
  QCoro::Task<PlayerReply> cacheRecordSource(int64_t clientPtr, int64_t recordSize, int64_t a, int64_t b,
                                             std::string recordName, bool isCloud, std::string exportName);
  QCoro::Task<PlayerReply> cancelCacheRecordSource(int64_t clientPtr, bool isCloud = false);
  QCoro::Task<PlayerReply> playFileByPath(int64_t clientPtr, std::string path, bool audioOn, int64_t startSeconds);
  QCoro::Task<PlayerReply> setPause(int64_t clientPtr, int64_t mode, bool paused, int64_t channel);
  QCoro::Task<PlayerReply> setReplaySpeed(int64_t clientPtr, int64_t mode, double speed);
  QCoro::Task<PlayerReply> switchAudio(int64_t clientPtr, int64_t mode, bool on, int64_t channel = -1);
  QCoro::Task<PlayerReply> setAudioVolume(int64_t clientPtr, int64_t mode, int64_t volume, int64_t channel = -1);
  QCoro::Task<PlayerReply> switchInputAudio(int64_t clientPtr, bool on);
  QCoro::Task<PlayerReply> setAudioInputVolume(int64_t clientPtr, int64_t volume);
  QCoro::Task<PlayerReply> digitalZoom(int64_t clientPtr, int64_t channel, int64_t level);
  QCoro::Task<PlayerReply> snapshot(int64_t clientPtr, int64_t mode, int64_t channel, std::string path,
                                    double scale, bool alternative = false);
  QCoro::Task<core::Result<std::optional<std::string>>> getFileAttribute(std::string path);
  QCoro::Task<PlayerReply> setFileAttribute(std::string path, std::string value);
  QCoro::Task<core::Result<std::optional<int64_t>>> getMediaVideoStreamCount(std::string path);
  QCoro::Task<core::Result<std::optional<int64_t>>> computeKqFileDurationSeconds(std::string path);
  // The media probe's duration of a video file in whole seconds; none when unknown.
  QCoro::Task<core::Result<std::optional<int64_t>>> getMediaDurationSeconds(std::string path);
  // Returns a cell to its placeholder (0 empty, 1 time-out, 2 disconnected); unguarded:
  // its caller checks isInit.
  QCoro::Task<PlayerReply> releaseVideoSourceAtPosition(int64_t mode, int64_t position, int64_t placeholderKind,
                                                        std::string imagePath);

  // Local bookkeeping of the last accepted sound settings.
  std::optional<bool> getAudioState(int64_t clientPtr) const;
  int getAudioVolume(int64_t clientPtr, int mode) const;  // 100 when unknown
  std::optional<bool> getAudioInputState(int64_t clientPtr) const;
  // The microphone's state as the native player's events report it.
  void rememberAudioInputState(int64_t clientPtr, bool on) { audioInputState_[clientPtr] = on; }
  int getAudioInputVolume(int64_t clientPtr) const;  // 100 when unknown

  // Direct, synchronous calls into the player library; true when applied.
  bool setSceneItemViewportTransform(int32_t mode, int32_t layoutType, int32_t position, double scale,
                                     double offsetX, double offsetY);
  bool resetSceneItemViewportTransform(int32_t mode, int32_t layoutType, int32_t position);

 private:
  enum class Guard { isInit, falseValue, minusOne, noValue };

  bool open() const { return isInit_ == true; }
  EncodableValue guardValue(Guard guard) const;
  // Sends unless the guard holds it back (guard none: always sends).
  QCoro::Task<PlayerReply> call(const char* method, std::optional<Guard> guard,
                                std::unique_ptr<EncodableValue> arguments);
  // The sound maps of the live (0), local (1) and cloud (2) modes; null for other modes.
  static std::map<int64_t, bool> AppPlayerDesktop::*soundStateMap(int64_t mode);
  static std::map<int64_t, int> AppPlayerDesktop::*soundVolumeMap(int64_t mode);

  std::optional<bool> isInit_ = false;
  // The answer of the "initialOBS" on its way for initialOBSOnce; null when none is.
  std::shared_ptr<platform::SharedReply<PlayerReply>> starting_;
  ViewportEntryPoints viewport_;
  std::map<int64_t, bool> audioLiveState_, audioLocalState_, audioCloudState_;
  std::map<int64_t, int> audioLiveVolumeState_, audioLocalVolumeState_, audioCloudVolumeState_;
  std::map<int64_t, bool> audioInputState_;
  std::map<int64_t, int> audioInputVolumeState_;
};

// True exactly when the reply is the value true.
bool isTrue(const PlayerReply& reply);

}  // namespace player_binding
