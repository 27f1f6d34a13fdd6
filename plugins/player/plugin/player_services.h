// What the plugin's methods call: the composition manager, the device players,
// the page-share publishers and the media probe. Each is an interface so that the
// parts built later (and test doubles) plug in; a missing part answers every method
// that needs it with the method's failure reply.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plugin/player_callbacks.h"

namespace engine {
class TextureRegistrar;
}

namespace player {

using StringMap = std::map<std::string, std::string>;

// The composition manager's operations that the methods reach.
class Compositor {
 public:
  virtual ~Compositor() = default;
  [[nodiscard]] virtual bool InitializeOBS(const std::string& app_path, double dpi, const std::string& company_id,
                             const std::string& product_name, const std::vector<int32_t>& pool_counts) = 0;
  // Runs on the UI thread after a successful start: takes the texture registrar
  // and the scene renderer table.
  virtual void OnStarted(engine::TextureRegistrar* registrar) = 0;
  virtual void SetTextureRegistrar(engine::TextureRegistrar* registrar) = 0;
  // The plugin ends with its engine: no call reaches the registrar it gave from now
  // on, and a plugin made later gives its own.
  virtual void ReleaseTextureRegistrar() = 0;
  virtual void UpdateUserInfo(const StringMap& info) = 0;
  virtual std::string GetUserInfo(const std::string& key, const std::string& fallback) = 0;
  virtual void UpdateCurrMode(int32_t mode) = 0;
  virtual void SetLayoutType(int32_t mode, int32_t layout_type) = 0;
  // No mode: the current mode (the channel's mode -1).
  virtual void SetTargetLayoutCurrentPageId(int32_t layout_type, int32_t page, std::optional<int32_t> mode) = 0;
  virtual void SwitchPosition(int32_t mode, int32_t from, int32_t to) = 0;
  virtual void ReleaseVideoSourceAtPosition(int32_t position, std::optional<int32_t> mode, int32_t state,
                                            const std::string& picture_path) = 0;
  [[nodiscard]] virtual bool ExpandLiveSources(int32_t target_count) = 0;
  virtual int64_t RenderScene(std::optional<int32_t> mode, int32_t layout_type, int64_t source_texture_id) = 0;
  virtual int64_t RenderRegisterScene2(int32_t mode, int32_t layout_type, int32_t page, int32_t kind) = 0;
  virtual int64_t RenderRegisterRangeScene(int32_t mode, int32_t layout_type, int32_t base_position,
                                           int32_t capacity, int32_t page, int32_t kind) = 0;
  virtual void UnRenderRegisterScene(int64_t texture_id, int64_t source_texture_id,
                                     std::function<void(bool)> done) = 0;
  [[nodiscard]] virtual bool SetRenderSceneSendFrameEnabled(int64_t texture_id, bool enabled) = 0;
  virtual std::optional<int32_t> GetMediaDurationSeconds(const std::string& path) = 0;
  [[nodiscard]] virtual bool CreateIpcServer(const std::string& pipe_name, PictureTextCallback on_text) = 0;
  [[nodiscard]] virtual bool CreateIpcClient(const std::string& arguments_json, PictureTextCallback on_text) = 0;
  virtual bool StartPageShareH264(int64_t texture_id, const std::string& session_id, int32_t width, int32_t height,
                                  int32_t frames_per_second, int32_t bitrate, PageSharePacketCallback on_packet) = 0;
  // The I420 frame source of a page-share publisher.
  virtual bool StartPageShareFrameSource(int64_t texture_id, const std::string& session_id, int32_t width,
                                         int32_t height, int32_t frames_per_second,
                                         PageShareFrameCallback on_frame) = 0;
  [[nodiscard]] virtual bool StopPageShareCapture(int64_t texture_id, const std::string& session_id) = 0;
  virtual void StopAllPageShareCaptures() = 0;
  virtual void SetShuttingDown() = 0;
  [[nodiscard]] virtual bool SetSceneItemViewportTransform(int32_t mode, int32_t layout_type, int32_t position, double scale,
                                             double offset_x, double offset_y) = 0;
  [[nodiscard]] virtual bool ResetSceneItemViewportTransform(int32_t mode, int32_t layout_type, int32_t position) = 0;
};

// The device player of one client handle: the operations the methods reach.
class DevicePlayer {
 public:
  virtual ~DevicePlayer() = default;
  virtual void UpdateDeviceInfo(const StringMap& info) = 0;
  virtual std::string GetDeviceInfoValue(const std::string& key, const std::string& fallback) = 0;
  virtual int32_t LivePlay(const std::vector<int32_t>& positions, LiveEventCallback callback, int64_t live_mask) = 0;
  virtual void QuitLivePlay(int32_t channel, int32_t quit_code) = 0;
  virtual std::vector<int32_t> GetLivePositions() = 0;
  virtual void SwitchRecordLive(int64_t channel_bits, int32_t limit_seconds) = 0;
  virtual int32_t RecordPlay(int32_t type, int64_t size, int32_t param, int32_t key, const std::string& file_name,
                             LiveEventCallback callback) = 0;
  virtual void QuitRecordPlay(int64_t selector) = 0;
  virtual int32_t PlayFileByPath(const std::string& path, int32_t audio_on, int32_t seek_seconds,
                                 LiveEventCallback callback) = 0;
  virtual int32_t CloudReplay(int32_t format, int32_t request_offset, const std::string& name,
                              const std::vector<std::string>& files, const std::string& local_path,
                              LiveEventCallback callback) = 0;
  virtual void QuitCloudReplay() = 0;
  [[nodiscard]] virtual bool CacheRecordSource(int32_t type, int64_t size, int32_t param, const std::string& name, bool is_cloud,
                                 const std::string& export_name, CacheEventCallback callback) = 0;
  virtual bool CancelCacheRecordSource(bool is_cloud) = 0;
  virtual void SetPause(int32_t mode, bool paused, int32_t channel) = 0;
  virtual void SetReplaySpeed(int32_t mode, double speed) = 0;
  virtual void SetAudioVolume(int32_t mode, int32_t percent, int32_t channel) = 0;
  virtual void SetAudioInputVolume(int32_t percent) = 0;
  virtual void SwitchAudio(int32_t mode, bool on, int32_t channel) = 0;
  [[nodiscard]] virtual bool SwitchInputAudio(bool on, MicrophoneEventCallback callback) = 0;
  [[nodiscard]] virtual bool DigitalZoom(int32_t mode, int32_t channel, int32_t level) = 0;
  virtual void Snapshot(int32_t mode, int32_t channel, const std::string& path, double scale) = 0;
  virtual void SnapshotOriginal(int32_t mode, int32_t channel, const std::string& path, double scale) = 0;
  virtual void SetModeFrameHook(int32_t mode, bool enabled) = 0;
  // Other parts of the app (page share) listen to the device's sound and take the talk.
  [[nodiscard]] virtual bool AddAudioListener(const std::string& id, int32_t channel, AudioSamplesCallback callback) = 0;
  virtual void RemoveAudioListener(const std::string& id) = 0;
  [[nodiscard]] virtual bool AcquireTalk(const std::string& owner_id, TalkPreemptedCallback on_preempted) = 0;
  virtual void ReleaseTalk(const std::string& owner_id) = 0;
  virtual void PushTalkPcm(const std::string& owner_id, const int16_t* samples, int32_t bits_per_sample,
                           int32_t sample_rate, uint64_t channels, uint64_t frames) = 0;
};

// One page-share WebRTC publisher.
class PageSharePublisher {
 public:
  virtual ~PageSharePublisher() = default;
  [[nodiscard]] virtual bool Start() = 0;
  virtual void Stop() = 0;
  [[nodiscard]] virtual bool SetRemoteAnswer(const std::string& sdp) = 0;
  [[nodiscard]] virtual bool SetRemoteOffer(const std::string& sdp) = 0;
  [[nodiscard]] virtual bool AddRemoteCandidate(const std::string& candidate, const std::string& sdp_mid, int32_t index) = 0;
  // A null device clears the target.
  [[nodiscard]] virtual bool SetTalkTarget(std::shared_ptr<DevicePlayer> device, int64_t client_handle, int32_t channel) = 0;
  [[nodiscard]] virtual bool SetListeningTarget(std::shared_ptr<DevicePlayer> device, int64_t client_handle, int32_t channel) = 0;
};

struct PublisherSettings {
  std::string sessionId;
  int64_t textureId = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t framesPerSecond = 0;
  int32_t bitrate = 0;
};

// The WebRTC library's factory shared by all publishers.
class PageShareFactory {
 public:
  virtual ~PageShareFactory() = default;
  // Starts the library and makes its peer-connection factory once; false when it cannot.
  [[nodiscard]] virtual bool EnsureStarted() = 0;
  virtual void Release() = 0;
  virtual std::shared_ptr<PageSharePublisher> MakePublisher(const PublisherSettings& settings,
                                                            PageShareEventCallback on_event) = 0;
};

struct PlayerServices {
  std::shared_ptr<Compositor> compositor;
  std::function<std::shared_ptr<DevicePlayer>(int64_t client_handle)> makeDevicePlayer;
  std::shared_ptr<PageShareFactory> pageShare;
  std::function<int32_t(const std::string& path)> probeVideoStreamCount;
};

// The parts this build has; the registration export gives them to the plugin.
PlayerServices DefaultPlayerServices();

}  // namespace player
