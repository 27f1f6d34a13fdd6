// The device-list panel's side of the live page controller.
#pragma once

#include <QCoroTask>
#include <QPoint>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/rx.h"
#include "pages/app_video_preview/live_preview_drag_payload.h"

namespace model {
class DeviceDesktop;
class DeviceModel;
}  // namespace model

namespace pages {

class TheRightLogic {
 public:
  static constexpr const char* kTypeName = "TheRightLogic";
  virtual ~TheRightLogic() = default;

  virtual QCoro::Task<void> onDeviceSelected(std::shared_ptr<model::DeviceDesktop> device, int index,
                                             bool startPreview = true, std::optional<int> subChannel = std::nullopt) = 0;
  virtual QCoro::Task<bool> playNvrSubChannel(int channel, std::shared_ptr<model::DeviceDesktop> nvr, bool flag) = 0;
  virtual QCoro::Task<void> toggledPlayAllSubNvrChannels(std::shared_ptr<model::DeviceDesktop> nvr,
                                                         std::optional<bool> onOff = std::nullopt) = 0;
  virtual void syncNvrPlayAllState(model::DeviceDesktop& nvr, std::optional<uint64_t> playableMask = std::nullopt) = 0;
  virtual uint64_t _buildPlayableNvrMask(const model::DeviceDesktop& nvr) const = 0;
  virtual void copyDeviceId(const std::string& deviceId) = 0;
  // ---- the device row's live, sound and cover entries ----
  virtual QCoro::Task<void> startPlay(std::shared_ptr<model::DeviceModel> device) = 0;
  virtual void stopPlay(std::shared_ptr<model::DeviceModel> device) = 0;
  virtual std::optional<bool> getAudioState(const model::DeviceDesktop& entry, int channel = -1) const = 0;
  virtual void switchPlayAudio(std::shared_ptr<model::DeviceDesktop> entry, bool on, int channel = -1) = 0;
  virtual std::optional<bool> getAudioInputState(const model::DeviceModel& device) const = 0;
  virtual bool isOpeningInputAudio(const model::DeviceDesktop& entry, int channel = -1) const = 0;
  virtual void switchPlayInputAudio(std::shared_ptr<model::DeviceDesktop> entry, bool on, int channel = -1) = 0;
  virtual std::string getDeviceTalkWarningMessage(const model::DeviceModel& device) const = 0;
  virtual bool hasPendingDeviceTalkCloseForDevice(const model::DeviceModel& device) const = 0;
  virtual std::vector<int> getLiveCoverChannels(const model::DeviceDesktop& entry) const = 0;
  virtual QCoro::Task<void> refreshDeviceCover(std::shared_ptr<model::DeviceDesktop> entry, int channel) = 0;
  // ---- the list's order ----
  virtual void onReorderSort(int oldPosition, int newPosition) = 0;
  virtual QCoro::Task<void> refreshDeviceListWithSortPrompt() = 0;
  // Disposes the device-list loading watcher.
  virtual void closeTheRightLogic() = 0;

  // ---- the rows' gestures, NVR channels, lens steps, drags and the order's save ----
  // `onDeviceSelected` with a start; an NVR channel row passes its channel.
  virtual QCoro::Task<void> previewByLeadingIcon(std::shared_ptr<model::DeviceDesktop> device, int index,
                                                 std::optional<int> subChannel = std::nullopt) = 0;
  // An NVR toggles play-all; a playing device stops; any other device starts.
  virtual QCoro::Task<void> togglePreviewByLeadingImage(std::shared_ptr<model::DeviceDesktop> device, int index,
                                                        bool playing) = 0;
  virtual QCoro::Task<void> togglePreviewByRowDoubleTap(std::shared_ptr<model::DeviceDesktop> device, int index,
                                                        bool playing) = 0;
  // Only moves the list's selection mark.
  virtual void selectDeviceRowImmediately(int index) = 0;
  virtual QCoro::Task<bool> stopNvrSubChannel(int channel, std::shared_ptr<model::DeviceDesktop> nvr) = 0;
  virtual void expandedToggledNvrDevice(model::DeviceDesktop& nvr) = 0;
  // Optical zoom (focus) one step: 1 the plus button, -1 the minus button.
  virtual void guangXueMutiZoom(int step, std::shared_ptr<model::DeviceDesktop> entry) = 0;
  virtual void guangXueMutiZoomFocus(int step, std::shared_ptr<model::DeviceDesktop> entry) = 0;
  virtual QCoro::Task<void> stopPtzMovementBeforeSwitchMotor(int motor) = 0;
  virtual LivePreviewDragPayload buildDeviceDragPayload(const model::DeviceDesktop& entry) const = 0;
  virtual LivePreviewDragPayload buildNvrChannelDragPayload(const model::DeviceDesktop& nvr, int channel) const = 0;
  virtual void beginLivePreviewDrag(LivePreviewDragPayload payload) = 0;
  // Every pointer move of the drag, in global (logical) coordinates.
  virtual void updateLivePreviewDrag(QPoint globalPosition) = 0;
  virtual void endLivePreviewDrag() = 0;
  virtual QCoro::Task<void> saveFunctionSort() = 0;

  // A save of the list's order is running (the save button shows "保存中").
  core::Rx<bool> isSavingSort{false};
};

}  // namespace pages
