// A small world for the device-list panel's views: a device-list facet that records
// what the views call and answers from tables, the page state, a device-list controller
// with entries, the live cell maps, a theme and a fake clock.
#pragma once

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QFile>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/fake_clock.h"
#include "core/scoped_locator.h"
#include "core/service_locator.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/facets/the_right_logic.h"
#include "pages/app_video_preview/live_placement_sources.h"
#include "pages/app_video_preview/views/right/the_right_context.h"
#include "shell/brand/app_theme_controller.h"
#include "widget_grab.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/services/video_cell_maps.h"

namespace pages::right_test {

// Stands in for the live streams with nothing playing, because the page state needs a source
// object to be built. Each query gives its empty answer and routePreview turns every request down.
class NoSources final : public LivePlacementSources {
 public:
  std::optional<LiveCellStream> streamOfTexture(int) const override { return std::nullopt; }
  std::vector<int> liveTexturesOf(const std::string&) const override { return {}; }
  // One channel and not zero, so any device counts as a single-channel device.
  int liveChannelCount(const std::string&) const override { return 1; }
  bool extensionPlays(const std::string&) const override { return false; }
  const LiveExtensionWindowContext* extensionContextFor(int) const override { return nullptr; }
  QCoro::Task<bool> routePreview(LiveExtensionPreviewRequest) override { co_return false; }
};

// Records "<operation>:<arguments>" for every call the views make.
class FakeRightLogic final : public TheRightLogic {
 public:
  // Kept in the order the calls were made, with repeats.
  std::vector<std::string> calls;
  std::set<std::string> listening;     // device ids
  std::set<std::string> talking;       // device ids
  std::set<std::string> openingTalk;   // device ids
  std::set<std::string> pendingTalk;   // device ids
  // Returned for every device alike; empty until a test sets it.
  std::string warning;
  // Keyed by device id; an id that is not in the map has no covers.
  std::map<std::string, std::vector<int>> coverChannels;
  std::map<std::string, NvrStreamMode> streamModes;

  // Takes the string by value and moves it in, so the callers can pass text they have just put
  // together.
  void record(std::string call) { calls.push_back(std::move(call)); }
  bool called(const std::string& call) const;

  QCoro::Task<void> onDeviceSelected(std::shared_ptr<model::DeviceDesktop> device, int index, bool startPreview,
                                     std::optional<int> subChannel) override;
  QCoro::Task<bool> playNvrSubChannel(int channel, std::shared_ptr<model::DeviceDesktop> nvr, bool) override;
  QCoro::Task<bool> stopNvrSubChannel(int channel, std::shared_ptr<model::DeviceDesktop> nvr) override;
  QCoro::Task<void> previewByLeadingIcon(std::shared_ptr<model::DeviceDesktop> nvr, int index,
                                         std::optional<int> channel) override;
  // Leaves no record, and neither do syncNvrPlayAllState and closeTheRightLogic, so called()
  // cannot be used to check for them.
  QCoro::Task<void> toggledPlayAllSubNvrChannels(std::shared_ptr<model::DeviceDesktop>, std::optional<bool>) override {
    co_return;
  }
  void syncNvrPlayAllState(model::DeviceDesktop&, std::optional<uint64_t>) override {}
  // An empty mask: no channel of any NVR counts as playable here.
  uint64_t _buildPlayableNvrMask(const model::DeviceDesktop&) const override { return 0; }
  void copyDeviceId(const std::string& deviceId) override { record("copyDeviceId:" + deviceId); }
  QCoro::Task<void> startPlay(std::shared_ptr<model::DeviceModel> device) override;
  void stopPlay(std::shared_ptr<model::DeviceModel> device) override { record("stopPlay:" + device->id); }
  std::optional<bool> getAudioState(const model::DeviceDesktop& entry, int) const override;
  void switchPlayAudio(std::shared_ptr<model::DeviceDesktop> entry, bool on, int channel) override;
  std::optional<bool> getAudioInputState(const model::DeviceModel& device) const override;
  bool isOpeningInputAudio(const model::DeviceDesktop& entry, int) const override;
  void switchPlayInputAudio(std::shared_ptr<model::DeviceDesktop> entry, bool on, int channel) override;
  std::string getDeviceTalkWarningMessage(const model::DeviceModel&) const override { return warning; }
  bool hasPendingDeviceTalkCloseForDevice(const model::DeviceModel& device) const override;
  std::vector<int> getLiveCoverChannels(const model::DeviceDesktop& entry) const override;
  QCoro::Task<void> refreshDeviceCover(std::shared_ptr<model::DeviceDesktop> entry, int channel) override;
  void onReorderSort(int oldPosition, int newPosition) override;
  QCoro::Task<void> refreshDeviceListWithSortPrompt() override;
  void closeTheRightLogic() override {}

  QCoro::Task<void> togglePreviewByLeadingImage(std::shared_ptr<model::DeviceDesktop> entry, int index,
                                                bool playing) override;
  void selectDeviceRowImmediately(int index) override { record("selectDeviceRowImmediately:" + std::to_string(index)); }
  LivePreviewDragPayload buildDeviceDragPayload(const model::DeviceDesktop& entry) const override;
  LivePreviewDragPayload buildNvrChannelDragPayload(const model::DeviceDesktop& nvr, int channel) const override;
  // Just the device id is recorded; a wrong channel or label in the payload would not show in the
  // string.
  void beginLivePreviewDrag(const LivePreviewDragPayload& payload) override { record("beginLivePreviewDrag:" + payload.deviceId); }
  void endLivePreviewDrag() override { record("endLivePreviewDrag"); }
  NvrStreamMode getNvrStreamMode(const std::string& deviceId) const override;
  QCoro::Task<bool> setNvrStreamMode(std::shared_ptr<model::DeviceDesktop> entry, NvrStreamMode mode, bool restart) override;
  QCoro::Task<void> switchAllLivePlay(bool on) override;
  QCoro::Task<void> switchAllLivePlayPause(bool paused) override;
  // Uses a short name of its own and "on" or "off" where the other records write 1 or 0, so a test
  // must look for "overlay:on".
  void setPtzOverlayJoystickEnabled(bool enabled) override { record(std::string("overlay:") + (enabled ? "on" : "off")); }
};

// The devices a test builds, with their flags.
struct DeviceSpec {
  std::string id;
  // May stay empty; makeModel then shows the id as the name.
  std::string name;
  std::string type = "IPC";  // "NVR" for an NVR
  model::DeviceConnectState connect = model::DeviceConnectState::connected;
  model::DeviceOnLineState online = model::DeviceOnLineState::online;
  bool mic = true;
  bool horn = true;
  bool motor = false;
};

// Owns everything a view's context points to. Members are built from top to bottom and destroyed
// in reverse, and several depend on one declared above them, so their order matters.
class RightPanelTest : public ::testing::Test {
 protected:
  RightPanelTest();
  ~RightPanelTest() override;

 public:
  // Public and static so that plain TESTs without this fixture, such as the row rules, can build a
  // model too.
  static std::shared_ptr<model::DeviceModel> makeModel(const DeviceSpec& spec);

 protected:
  std::shared_ptr<model::DeviceDesktop> makeEntry(const DeviceSpec& spec);
  // An NVR entry with `channels` channels (on line unless listed in `offline`).
  std::shared_ptr<model::DeviceDesktop> makeNvr(const std::string& id, int channels, std::set<int> offline = {});
  // Puts the entries into the device-list controller's lists.
  void showEntries(const std::vector<std::shared_ptr<model::DeviceDesktop>>& entries);
  // Marks a device as playing by giving it texture ids; the default is a single one, 5.
  void setPlaying(const std::string& deviceId, std::vector<int64_t> textures = {5});
  // Gives raw pointers to the members below, so the result must not be used after the fixture is
  // gone.
  TheRightContext context();
  // Shows the widget at `size`, lets it settle, and writes "<name>.png".
  void shoot(QWidget& widget, const QSize& size, const char* name);
  // Each frame moves the fake clock by 700 ms, so tests that look at the middle of an animation
  // advance the clock themselves.
  void settle(int frames = 3);

  // Declared first and so destroyed last: the theme that the constructor registers stays available
  // while the other members are torn down.
  testsupport::ScopedGlobalLocator locator_;
  core::FakeClock clock_;
  // Puts clock_ in place as the current clock and refers to it, so it has to come after it and go
  // away before it.
  core::ScopedClock installed_{clock_};
  NoSources sources_;
  // Built with a reference to sources_, which therefore must be declared above.
  AppVideoPreviewState state_{sources_, nullptr};
  FakeRightLogic logic_;
  widgets::VideoCellMaps cells_;
  // A pointer and not a plain member, because it is created in the constructor's body once the
  // theme is registered.
  std::unique_ptr<widgets::AppDeviceLogic> devices_;
  // Read once, when context() is called.
  bool quickActions_ = false;
  // Read through a lambda each time a view asks, so it may change during a test.
  bool extensionWindow_ = false;
};

}  // namespace pages::right_test
