// What the live page's parts ask of the page (their small interfaces back), in one
// object the controller owns and hands to each part; each request is answered by the
// page's own part or operation (app_video_preview_part_requests.cpp).
#pragma once

#include "pages/app_video_preview/parts/live_camera_play.h"
#include "pages/app_video_preview/parts/live_drops.h"
#include "pages/app_video_preview/parts/live_list_selection.h"
#include "pages/app_video_preview/parts/live_notification_entry.h"
#include "pages/app_video_preview/parts/live_nvr_play.h"
#include "pages/app_video_preview/parts/live_nvr_waiting_slots.h"
#include "pages/app_video_preview/parts/live_player_events.h"
#include "pages/app_video_preview/parts/live_reconnect_logic.h"
#include "pages/app_video_preview/parts/live_resolution_logic.h"
#include "pages/app_video_preview/parts/live_row_selection.h"
#include "pages/app_video_preview/parts/live_time_limit_logic.h"

namespace pages {

// Gathers the eleven request interfaces of the live page's parts in one object whose single member
// is a reference to the page. A part calls through its own interface and needs no knowledge of the
// page class. Requests that take time return a QCoro::Task the part can await, while the void ones
// are plain calls. The page type is just declared here, which is enough for a reference and keeps
// the page's own header out of this one.
class AppVideoPreviewLogic;

// Two bases may declare the same function, as waitForPlayerStart does for the NVR and the camera
// play parts, and one override here then answers both. The override keyword is content with a
// single matching base, so a signature changed in one interface has to be changed in the other as
// well.
class AppVideoPreviewRequests final : public LiveRowSelection,
                                      public LiveQualityPlay,
                                      public LiveTimeLimitPlay,
                                      public LiveNvrWaitingPlay,
                                      public LiveNotificationOpening,
                                      public LiveReconnectPlay,
                                      public LiveNvrPlayRequests,
                                      public LiveSelectionPaging,
                                      public LiveDropPlay,
                                      public LiveCameraPlayRequests,
                                      public LivePlayerEventRequests {
 public:
  explicit AppVideoPreviewRequests(AppVideoPreviewLogic& page) : page_(page) {}

  // LiveRowSelection
  void syncSelectItems(std::shared_ptr<model::DeviceModel> device, int row, bool invalidatePendingSelection,
                       std::optional<int> preferredGlobalIndex) override;
  void syncSelectSubItems(std::shared_ptr<model::DeviceDesktop> entry, int row, int channel,
                          bool invalidatePendingSelection, std::optional<int> preferredGlobalIndex) override;
  // LiveDropPlay
  QCoro::Task<bool> startDroppedCamera(std::string deviceId, int position, std::set<int> allowed) override;
  // LiveSelectionPaging
  QCoro::Task<void> turnToPage(int page, player_binding::LayoutMode layout) override;
  // LiveNvrPlayRequests and LiveCameraPlayRequests
  QCoro::Task<bool> waitForPlayerStart() override;
  // A plain call may take the id by reference. The Task requests take ids and shared pointers by
  // value, since a coroutine keeps value parameters in its frame, while a reference could dangle
  // after the first suspension.
  void loadSavedPreviewPositions(const std::string& deviceId) override;
  // LiveReconnectPlay
  QCoro::Task<bool> startCamera(std::string deviceId, bool automaticReconnect) override;
  // The page's NVR code keeps one bit per channel in such a mask: channels 0 and 2 give binary
  // 101, that is 5. With 64 bits the highest channel a mask can name is 63.
  QCoro::Task<bool> restartReconnectedNvrChannels(std::string deviceId, uint64_t mask, uint64_t streamMask) override;
  QCoro::Task<void> stopCamera(std::string deviceId) override;
  QCoro::Task<void> switchNvrPlayAll(std::shared_ptr<model::DeviceDesktop> nvr, bool on) override;
  // The vector and its shared pointers are passed by value, so the devices stay alive until the
  // task has ended.
  QCoro::Task<void> stopAllDevices(std::vector<std::shared_ptr<model::DeviceDesktop>> devices) override;
  // LiveQualityPlay
  QCoro::Task<bool> restartNvrChannels(std::string deviceId, uint64_t mask, uint64_t streamMask) override;
  int livePreviewCellsPerPage() const override;
  // LiveTimeLimitPlay (its play-all mark is also the NVR, waiting-cell and live-event parts')
  QCoro::Task<bool> pauseTimedOutDevice(std::string deviceId) override;
  QCoro::Task<void> stopTimedOutDevice(std::string deviceId) override;
  QCoro::Task<bool> replayCamera(std::string deviceId) override;
  QCoro::Task<bool> replayNvrChannels(std::string deviceId, uint64_t mask, uint64_t streamMask) override;
  // Takes the entry by reference and returns no task, so the entry has to live just for the length
  // of the call.
  void syncNvrPlayAll(model::DeviceDesktop& nvr) override;
  QCoro::Task<void> syncExtensionTextureState(std::shared_ptr<model::DeviceDesktop> entry, int oldTexture,
                                              int newTexture, int channel) override;
  void handleDetachedTextureOverlayState(int texture) override;
  // LiveNotificationOpening
  QCoro::Task<void> selectNotifiedRow(std::shared_ptr<model::DeviceDesktop> entry, int index, bool startPreview,
                                      std::optional<int> channel) override;
  QCoro::Task<bool> playNotifiedNvrChannel(std::shared_ptr<model::DeviceDesktop> nvr, int channel) override;
  QCoro::Task<void> playAllNotifiedNvrChannels(std::shared_ptr<model::DeviceDesktop> nvr) override;
  QCoro::Task<bool> focusNotifiedCell(std::string deviceId, std::optional<int> channel) override;
  // LiveNvrWaitingPlay
  QCoro::Task<bool> restartWaitingNvrChannels(std::string deviceId, uint64_t mask, uint64_t streamMask) override;

 private:
  // Not owned: the page must outlive this object, and the reference cannot be pointed at another
  // page later.
  AppVideoPreviewLogic& page_;
};

}  // namespace pages
