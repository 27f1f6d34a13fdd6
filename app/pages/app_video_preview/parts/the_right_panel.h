// The device-list panel's side of the live page (TheRightLogic): the list selection
// with its revision, the rows' preview gestures, live start and stop of a row, the NVR
// channels and their masks (the_right_nvr_channels.cpp), covers, sound and talk of a
// row, the lens steps and the motor switch, the drag out of the list, copying an id,
// and the user's own order of the list (the_right_sort.cpp). Owned by the page's
// controller and registered as the page's TheRightLogic; UI thread only. Every
// operation that awaits holds a guard of this part.
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

#include "core/subscription.h"
#include "pages/app_video_preview/facets/the_right_logic.h"

namespace widgets {
class AppDeviceLogic;
class DeviceVideoSyncService;
}  // namespace widgets

namespace pages {

class LiveCameraPlay;
class LiveCovers;
class LiveListSelection;
class LiveNvrPlay;
class LivePtzTargets;
class LiveReconnectLogic;
class LiveResolutionLogic;
class LiveSoundLogic;
struct LivePageServices;
struct TheRightParts;

struct TheRightNeeds {
  AppVideoPreviewState& state;
  LivePageServices& services;
  LiveCameraPlay& cameraPlay;
  LiveNvrPlay& nvrPlay;
  LiveResolutionLogic& resolution;
  LiveReconnectLogic& reconnect;
  LiveListSelection& selection;
  LivePtzTargets& ptzTargets;
  LiveSoundLogic& sound;
  LiveCovers& covers;
};

class TheRightPanel final : public QObject, public TheRightLogic {
  Q_OBJECT

 public:
  explicit TheRightPanel(TheRightNeeds needs);
  ~TheRightPanel() override;

  // Finds or makes the shared device-list controller, loads the list and follows its
  // loads for the order.
  void setUp();

  QCoro::Task<void> onDeviceSelected(std::shared_ptr<model::DeviceDesktop> device, int index, bool startPreview,
                                     std::optional<int> subChannel) override;
  QCoro::Task<bool> playNvrSubChannel(int channel, std::shared_ptr<model::DeviceDesktop> nvr, bool flag) override;
  QCoro::Task<void> toggledPlayAllSubNvrChannels(std::shared_ptr<model::DeviceDesktop> nvr,
                                                 std::optional<bool> onOff) override;
  void syncNvrPlayAllState(model::DeviceDesktop& nvr, std::optional<uint64_t> playableMask) override;
  uint64_t _buildPlayableNvrMask(const model::DeviceDesktop& nvr) const override;
  void copyDeviceId(const std::string& deviceId) override;
  QCoro::Task<void> startPlay(std::shared_ptr<model::DeviceModel> device) override;
  void stopPlay(std::shared_ptr<model::DeviceModel> device) override;
  std::optional<bool> getAudioState(const model::DeviceDesktop& entry, int channel) const override;
  void switchPlayAudio(std::shared_ptr<model::DeviceDesktop> entry, bool on, int channel) override;
  std::optional<bool> getAudioInputState(const model::DeviceModel& device) const override;
  bool isOpeningInputAudio(const model::DeviceDesktop& entry, int channel) const override;
  void switchPlayInputAudio(std::shared_ptr<model::DeviceDesktop> entry, bool on, int channel) override;
  std::string getDeviceTalkWarningMessage(const model::DeviceModel& device) const override;
  bool hasPendingDeviceTalkCloseForDevice(const model::DeviceModel& device) const override;
  std::vector<int> getLiveCoverChannels(const model::DeviceDesktop& entry) const override;
  QCoro::Task<void> refreshDeviceCover(std::shared_ptr<model::DeviceDesktop> entry, int channel) override;
  void onReorderSort(int oldPosition, int newPosition) override;
  QCoro::Task<void> refreshDeviceListWithSortPrompt() override;
  void closeTheRightLogic() override;
  QCoro::Task<void> previewByLeadingIcon(std::shared_ptr<model::DeviceDesktop> device, int index,
                                         std::optional<int> subChannel) override;
  QCoro::Task<void> togglePreviewByLeadingImage(std::shared_ptr<model::DeviceDesktop> device, int index,
                                                bool playing) override;
  QCoro::Task<void> togglePreviewByRowDoubleTap(std::shared_ptr<model::DeviceDesktop> device, int index,
                                                bool playing) override;
  void selectDeviceRowImmediately(int index) override;
  QCoro::Task<bool> stopNvrSubChannel(int channel, std::shared_ptr<model::DeviceDesktop> nvr) override;
  void expandedToggledNvrDevice(std::shared_ptr<model::DeviceDesktop> nvr) override;
  LivePreviewDragPayload buildDeviceDragPayload(const model::DeviceDesktop& entry) const override;
  LivePreviewDragPayload buildNvrChannelDragPayload(const model::DeviceDesktop& nvr, int channel) const override;
  void beginLivePreviewDrag(const LivePreviewDragPayload& payload) override;
  void updateLivePreviewDrag(QPoint globalPosition) override;
  void endLivePreviewDrag() override;
  QCoro::Task<void> saveFunctionSort() override;
  NvrStreamMode getNvrStreamMode(const std::string& deviceId) const override;
  QCoro::Task<bool> setNvrStreamMode(std::shared_ptr<model::DeviceDesktop> nvr, NvrStreamMode mode,
                                     bool restart = true) override;
  QCoro::Task<void> switchAllLivePlay(bool on) override;
  QCoro::Task<void> switchAllLivePlayPause(bool pause) override;
  void setPtzOverlayJoystickEnabled(bool enabled) override;

  // Before the add-device page: an edited order is saved or given up as the user
  // answers; false when the user cancelled or a save still runs.
  QCoro::Task<bool> confirmSortBeforeAddDevicePage();
  // Optical zoom (focus) one step: 1 the plus button, -1 the minus button.
  void guangXueMutiZoom(int step, std::shared_ptr<model::DeviceDesktop> entry);
  void guangXueMutiZoomFocus(int step, std::shared_ptr<model::DeviceDesktop> entry);
  QCoro::Task<void> stopPtzMovementBeforeSwitchMotor(int motor);
  // The order: taken from the device list (not while edited or saving), restored to the
  // saved one, applied to the device-list controller's lists.
  void _syncSortModelList();
  void _restoreSavedSortOrder();
  void _applyCurrentSortToDeviceList();
  // The shared device-list controller (found or made by the set-up; null once it is gone).
  widgets::AppDeviceLogic* deviceLogic() const;
  TheRightParts& parts() { return *parts_; }

 private:
  static widgets::DeviceVideoSyncService& sync();
  AppVideoPreviewState& state() const { return state_; }
  std::shared_ptr<model::DeviceDesktop> listEntryOf(const std::shared_ptr<model::DeviceDesktop>& entry) const;

  AppVideoPreviewState& state_;
  LivePageServices& services_;
  LiveCameraPlay& cameraPlay_;
  LiveNvrPlay& nvrPlay_;
  LiveResolutionLogic& resolution_;
  LiveReconnectLogic& reconnect_;
  LiveListSelection& selection_;
  LivePtzTargets& ptzTargets_;
  LiveSoundLogic& sound_;
  LiveCovers& covers_;
  QPointer<widgets::AppDeviceLogic> deviceLogic_;
  core::Subscription _devicesLoadingListener;
  std::unique_ptr<TheRightParts> parts_;
};

}  // namespace pages
