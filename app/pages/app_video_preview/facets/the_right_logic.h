// The device-list panel's side of the live page, as its views see it (the page's part:
// TheRightPanel).
#pragma once

#include <QCoroTask>
#include <QPoint>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/rx.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/live_preview_drag_payload.h"
#include "widgets/device_list/views/device_list_widget.h"

namespace model {
class DeviceDesktop;
class DeviceModel;
}  // namespace model

namespace pages {

// Falls into two halves: pure virtual operations that an implementation has to supply, and hooks
// with harmless bodies that it may leave alone. A hook left alone finishes without effect, so a
// caller awaiting a void one carries straight on and cannot tell from the result that nothing
// happened.
class TheRightLogic {
 public:
  static constexpr const char* kTypeName = "TheRightLogic";
  virtual ~TheRightLogic() = default;

  // Default arguments follow the static type of the call, so callers through this interface get
  // the values written here whatever an override declares. A call with only a device and an index
  // asks for a preview and names no sub channel.
  virtual QCoro::Task<void> onDeviceSelected(std::shared_ptr<model::DeviceDesktop> device, int index,
                                             bool startPreview = true, std::optional<int> subChannel = std::nullopt) = 0;
  virtual QCoro::Task<bool> playNvrSubChannel(int channel, std::shared_ptr<model::DeviceDesktop> nvr, bool flag) = 0;
  // An absent `onOff` is a third case beside true and false. Testing the optional itself is true
  // even when it holds false, so look at the content separately.
  virtual QCoro::Task<void> toggledPlayAllSubNvrChannels(std::shared_ptr<model::DeviceDesktop> nvr,
                                                         std::optional<bool> onOff = std::nullopt) = 0;
  // A mask of 0 is a given value, not a missing one; only leaving the argument out passes nullopt.
  virtual void syncNvrPlayAllState(model::DeviceDesktop& nvr, std::optional<uint64_t> playableMask = std::nullopt) = 0;
  virtual uint64_t _buildPlayableNvrMask(const model::DeviceDesktop& nvr) const = 0;
  virtual void copyDeviceId(const std::string& deviceId) = 0;
  // ---- the device row's live, sound and cover entries ----
  virtual QCoro::Task<void> startPlay(std::shared_ptr<model::DeviceModel> device) = 0;
  virtual void stopPlay(std::shared_ptr<model::DeviceModel> device) = 0;
  // Keep an empty answer apart from false. Leaving `channel` out passes -1.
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
  // ---- device-list views ----
  // What the panel's rows, menus and PTZ frame call beyond the operations above. Each
  // answers nothing here; TheRightPanel overrides the ones the page builds.
  core::Rx<bool> isSavingSort{false};
  // Created together with the object and shared, so a view that copies the pointer keeps the
  // controller alive even after this object is gone.
  std::shared_ptr<widgets::DeviceSearchController> searchController =
      std::make_shared<widgets::DeviceSearchController>();
  virtual QCoro::Task<void> previewByLeadingIcon(std::shared_ptr<model::DeviceDesktop>, int,
                                                 std::optional<int> = std::nullopt) {
    // This statement makes the body a coroutine. An empty body would still compile but return no
    // Task, which is undefined behaviour.
    co_return;
  }
  virtual QCoro::Task<void> togglePreviewByLeadingImage(std::shared_ptr<model::DeviceDesktop>, int, bool) { co_return; }
  virtual QCoro::Task<void> togglePreviewByRowDoubleTap(std::shared_ptr<model::DeviceDesktop>, int, bool) { co_return; }
  virtual void selectDeviceRowImmediately(int) {}
  // The fallback reports false, so a caller gets no success for a stop that was not carried out.
  virtual QCoro::Task<bool> stopNvrSubChannel(int, std::shared_ptr<model::DeviceDesktop>) { co_return false; }
  virtual void expandedToggledNvrDevice(std::shared_ptr<model::DeviceDesktop>) {}
  // `{}` gives a payload holding only its member defaults; nothing of the device passed in reaches
  // it.
  virtual LivePreviewDragPayload buildDeviceDragPayload(const model::DeviceDesktop&) const { return {}; }
  virtual LivePreviewDragPayload buildNvrChannelDragPayload(const model::DeviceDesktop&, int) const { return {}; }
  virtual void beginLivePreviewDrag(const LivePreviewDragPayload&) {}
  virtual void updateLivePreviewDrag(QPoint) {}
  virtual void endLivePreviewDrag() {}
  virtual QCoro::Task<void> saveFunctionSort() { co_return; }
  // Ignores the id. While both fallbacks are in use, a mode given to setNvrStreamMode is not read
  // back here, since that one stores nothing and returns false.
  virtual NvrStreamMode getNvrStreamMode(const std::string&) const { return NvrStreamMode::automatic; }
  virtual QCoro::Task<bool> setNvrStreamMode(std::shared_ptr<model::DeviceDesktop>, NvrStreamMode, bool = true) {
    co_return false;
  }
  virtual QCoro::Task<void> switchAllLivePlay(bool) { co_return; }
  virtual QCoro::Task<void> switchAllLivePlayPause(bool) { co_return; }
  virtual void setPtzOverlayJoystickEnabled(bool) {}
};

}  // namespace pages
