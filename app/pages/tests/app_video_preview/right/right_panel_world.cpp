/*
 * Runs the views of the device-list panel without real services: calls are written down as
 * strings, and queries are answered from sets and maps that a test fills. A test builds entries
 * with makeEntry or makeNvr, puts them in the controller with showEntries, and hands context() to
 * a view. The view's calls then land in FakeRightLogic, where called() looks them up. The context
 * holds pointers into the fixture, so a view must be destroyed before it. Time passes only when a
 * test advances the fake clock, directly or through settle() and shoot().
 */
#include "right_panel_world.h"

#include <QApplication>
#include <algorithm>

#include "widgets/device_list/device_filter.h"

namespace pages::right_test {

namespace {
std::string flag(bool on) { return on ? "1" : "0"; }
std::string idOf(const model::DeviceDesktop& entry) { return entry.ownDevice().id; }
}  // namespace

// Compares the whole string, arguments included, so "startPlay" does not match "startPlay:C1". It
// says nothing about order or how often; `calls` itself holds both.
bool FakeRightLogic::called(const std::string& call) const {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

QCoro::Task<void> FakeRightLogic::onDeviceSelected(std::shared_ptr<model::DeviceDesktop> device, int index,
                                                   bool startPreview, std::optional<int> subChannel) {
  // Selecting C1 at index 0 with preview and no sub-channel gives "onDeviceSelected:C1:0:1:-". The
  // dash keeps "no channel" apart from channel 0. A QCoro::Task starts running when it is called,
  // so the record exists even if the view drops the task.
  record("onDeviceSelected:" + idOf(*device) + ":" + std::to_string(index) + ":" + flag(startPreview) + ":" +
         (subChannel ? std::to_string(*subChannel) : std::string("-")));
  co_return;
}

// The unnamed last argument is not recorded, so a test cannot tell its two values apart here.
QCoro::Task<bool> FakeRightLogic::playNvrSubChannel(int channel, std::shared_ptr<model::DeviceDesktop> nvr, bool) {
  record("playNvrSubChannel:" + idOf(*nvr) + ":" + std::to_string(channel));
  co_return true;
}

QCoro::Task<void> FakeRightLogic::startPlay(std::shared_ptr<model::DeviceModel> device) {
  record("startPlay:" + device->id);
  co_return;
}

std::optional<bool> FakeRightLogic::getAudioState(const model::DeviceDesktop& entry, int) const {
  // Answers true or no value, never false, and ignores the channel: an id in `listening` counts
  // for every channel of that device.
  if (listening.count(idOf(entry))) return true;
  return std::nullopt;
}

void FakeRightLogic::switchPlayAudio(std::shared_ptr<model::DeviceDesktop> entry, bool on, int channel) {
  // The request is recorded but `listening` stays as it was, so getAudioState changes only when
  // the test edits the set.
  record("switchPlayAudio:" + idOf(*entry) + ":" + flag(on) + ":" + std::to_string(channel));
}

std::optional<bool> FakeRightLogic::getAudioInputState(const model::DeviceModel& device) const {
  // Looks up the id of the model it is given, not that of a desktop entry, so an NVR channel can
  // be marked as talking by its own id.
  if (talking.count(device.id)) return true;
  return std::nullopt;
}

bool FakeRightLogic::isOpeningInputAudio(const model::DeviceDesktop& entry, int) const {
  return openingTalk.count(idOf(entry)) != 0;
}

void FakeRightLogic::switchPlayInputAudio(std::shared_ptr<model::DeviceDesktop> entry, bool on, int channel) {
  record("switchPlayInputAudio:" + idOf(*entry) + ":" + flag(on) + ":" + std::to_string(channel));
}

bool FakeRightLogic::hasPendingDeviceTalkCloseForDevice(const model::DeviceModel& device) const {
  return pendingTalk.count(device.id) != 0;
}

std::vector<int> FakeRightLogic::getLiveCoverChannels(const model::DeviceDesktop& entry) const {
  // find is used because the method is const and operator[] would insert; an id without an entry
  // gives an empty list.
  const auto it = coverChannels.find(idOf(entry));
  return it == coverChannels.end() ? std::vector<int>{} : it->second;
}

QCoro::Task<void> FakeRightLogic::refreshDeviceCover(std::shared_ptr<model::DeviceDesktop> entry, int channel) {
  record("refreshDeviceCover:" + idOf(*entry) + ":" + std::to_string(channel));
  co_return;
}

void FakeRightLogic::onReorderSort(int oldPosition, int newPosition) {
  record("onReorderSort:" + std::to_string(oldPosition) + ":" + std::to_string(newPosition));
}

QCoro::Task<void> FakeRightLogic::refreshDeviceListWithSortPrompt() {
  record("refreshDeviceListWithSortPrompt");
  co_return;
}

QCoro::Task<void> FakeRightLogic::togglePreviewByLeadingImage(std::shared_ptr<model::DeviceDesktop> entry, int index,
                                                              bool playing) {
  record("togglePreviewByLeadingImage:" + idOf(*entry) + ":" + std::to_string(index) + ":" + flag(playing));
  co_return;
}

QCoro::Task<bool> FakeRightLogic::stopNvrSubChannel(int channel, std::shared_ptr<model::DeviceDesktop> nvr) {
  record("stopNvrSubChannel:" + idOf(*nvr) + ":" + std::to_string(channel));
  co_return true;
}

QCoro::Task<void> FakeRightLogic::previewByLeadingIcon(std::shared_ptr<model::DeviceDesktop> nvr, int index,
                                                       std::optional<int> channel) {
  // A channel without a value is written as -1, not as the dash used by onDeviceSelected, so it
  // reads the same as an explicit -1.
  record("previewByLeadingIcon:" + idOf(*nvr) + ":" + std::to_string(index) + ":" +
         std::to_string(channel.value_or(-1)));
  co_return;
}

LivePreviewDragPayload FakeRightLogic::buildNvrChannelDragPayload(const model::DeviceDesktop& nvr, int channel) const {
  // The braces fill the payload by position, so this line depends on the order of its fields;
  // buildDeviceDragPayload sets them by name.
  return {idOf(nvr), "", channel, true, false};
}

LivePreviewDragPayload FakeRightLogic::buildDeviceDragPayload(const model::DeviceDesktop& entry) const {
  LivePreviewDragPayload payload;
  payload.deviceId = idOf(entry);
  payload.label = entry.getName();
  payload.isNvr = entry.isNvr;
  return payload;
}

NvrStreamMode FakeRightLogic::getNvrStreamMode(const std::string& deviceId) const {
  // An id without an entry counts as automatic, so tests list just the devices that differ.
  const auto it = streamModes.find(deviceId);
  return it == streamModes.end() ? NvrStreamMode::automatic : it->second;
}

QCoro::Task<bool> FakeRightLogic::setNvrStreamMode(std::shared_ptr<model::DeviceDesktop> entry, NvrStreamMode mode,
                                                   bool restart) {
  // The mode is recorded as its enumerator's number, so reordering NvrStreamMode changes the
  // string. `streamModes` is not updated, and getNvrStreamMode keeps its earlier answer.
  record("setNvrStreamMode:" + idOf(*entry) + ":" + std::to_string(static_cast<int>(mode)) + ":" + flag(restart));
  co_return true;
}

QCoro::Task<void> FakeRightLogic::switchAllLivePlay(bool on) {
  record("switchAllLivePlay:" + flag(on));
  co_return;
}

QCoro::Task<void> FakeRightLogic::switchAllLivePlayPause(bool paused) {
  record("switchAllLivePlayPause:" + flag(paused));
  co_return;
}

RightPanelTest::RightPanelTest() {
  // The theme controller is registered before the device controller is built, so a lookup of it
  // from there on succeeds. The fixed light theme keeps the screenshots alike between runs.
  auto& theme =
      core::Locator::global().put<shell::AppThemeController>(std::make_shared<shell::AppThemeController>(nullptr));
  (void)theme.setThemeMode(shell::AppThemeMode::light);
  devices_ = std::make_unique<widgets::AppDeviceLogic>();
  devices_->state().deviceFilters.assign(widgets::defaultDeviceFilters());
}

// The device controller goes first, while the locator, the clock and the page state are still
// alive.
RightPanelTest::~RightPanelTest() { devices_.reset(); }

std::shared_ptr<model::DeviceModel> RightPanelTest::makeModel(const DeviceSpec& spec) {
  // The creation time is a constant, so nothing built here depends on the day the test runs.
  auto info = std::make_shared<model::DeviceInfo>(spec.id, "pw", spec.type, spec.type == "NVR" ? "N1" : "C1",
                                                  QDateTime::fromMSecsSinceEpoch(1700000000000), std::nullopt, "", 0,
                                                  spec.id, false, spec.name);
  auto model = std::make_shared<model::DeviceModel>(spec.id, std::move(info));
  // An empty name falls back to the id, so a row has a text to show even when a test gives just an
  // id.
  model->name.set(spec.name.empty() ? spec.id : spec.name);
  model->connectState.set(spec.connect);
  model->onLineStatus.set(spec.online);
  model->haveMic.set(spec.mic);
  model->haveHorn.set(spec.horn);
  model->haveMotor.set(spec.motor);
  return model;
}

std::shared_ptr<model::DeviceDesktop> RightPanelTest::makeEntry(const DeviceSpec& spec) {
  auto entry = std::make_shared<model::DeviceDesktop>(makeModel(spec));
  // The NVR flag comes from the exact type string "NVR" and is set on the entry; makeModel alone
  // does not carry it.
  entry->isNvr = spec.type == "NVR";
  return entry;
}

std::shared_ptr<model::DeviceDesktop> RightPanelTest::makeNvr(const std::string& id, int channels, std::set<int> offline) {
  auto nvr = makeEntry({.id = id, .name = "Yard NVR", .type = "NVR"});
  for (int n = 0; n < channels; ++n) {
    // Channel n gets the id "<nvr>_<n>" and the name "Cam n+1": for N1 and n = 2 that is "N1_2"
    // and "Cam 3".
    const std::string channelId = id + "_" + std::to_string(n);
    auto info = std::make_shared<model::DeviceInfo>(channelId, "pw", "IPC", "C1", QDateTime::fromMSecsSinceEpoch(1700000000000),
                                                    std::nullopt, "", 0, channelId, false, "");
    auto channel = std::make_shared<model::DeviceModel>(channelId, std::move(info));
    // nvrId carries the channel suffix too, the form that nvrChannelNumberOf reads its number
    // from.
    channel->nvrId = id + "_" + std::to_string(n);
    channel->name.set("Cam " + std::to_string(n + 1));
    // An off-line channel is still marked connected; just its on-line status and its off-line time
    // differ.
    channel->connectState.set(model::DeviceConnectState::connected);
    const bool off = offline.count(n) != 0;
    channel->onLineStatus.set(off ? model::DeviceOnLineState::offline : model::DeviceOnLineState::online);
    if (off) channel->devOfflineTime.set("2026-12-17 22:10");
    nvr->nvrList[static_cast<size_t>(n)] = channel;
  }
  return nvr;
}

void RightPanelTest::showEntries(const std::vector<std::shared_ptr<model::DeviceDesktop>>& entries) {
  std::vector<std::shared_ptr<model::DeviceModel>> models;
  // The plain device list takes the models held by the entries, in the same order, so the three
  // lists below describe the same devices.
  for (const auto& e : entries) models.push_back(e->ownDeviceModel());
  auto& state = devices_->state();
  state.devices.assign(models);
  state.desktopDevices.assign(entries);
  // The filtered list is set directly and not worked out from the filters, so every entry given is
  // in it.
  state.filteredDevices.assign(entries);
}

void RightPanelTest::setPlaying(const std::string& deviceId, std::vector<int64_t> textures) {
  cells_.deviceIdToVideoMapLivePlay.put(deviceId, std::move(textures));
}

TheRightContext RightPanelTest::context() {
  TheRightContext context;
  context.logic = &logic_;
  context.state = &state_;
  context.devices = devices_.get();
  context.cells = &cells_;
  // The lambda reads the flag at each call, so a test may change extensionWindow_ after the view
  // is built. quickActions_ is copied below and must be set before context() is called.
  context.hasExtensionWindows = [this] { return extensionWindow_; };
  context.quickActions = quickActions_;
  return context;
}

void RightPanelTest::settle(int frames) {
  for (int i = 0; i < frames; ++i) {
    // Events run first so that pending rebuilds can start their animations, then the clock jumps
    // 700 ms, then events run again to deliver the results. Three rounds, the default, make 2100
    // ms of fake time.
    QCoreApplication::processEvents();
    clock_.advance(std::chrono::milliseconds(700));
    QCoreApplication::processEvents();
  }
}

void RightPanelTest::shoot(QWidget& widget, const QSize& size, const char* name) {
  widget.resize(size);
  widget.show();
  settle();
  const QString path = testsupport::grabWidgetPng(&widget, QString::fromLatin1(name));
  // Checks that a picture was written, not what it shows; there is no comparison with a reference
  // image.
  EXPECT_TRUE(!path.isEmpty() && QFile::exists(path)) << name;
}

}  // namespace pages::right_test
