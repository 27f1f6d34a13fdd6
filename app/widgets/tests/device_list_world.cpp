/*
 * Stands in for the device provider and supplies the fixture that the device list tests build on.
 * Each scripted call writes a line to a log and answers from fields the test has set, some after a
 * delay on the fake clock, so tests can check both order and overlap. Calls that add a device also
 * extend the provider's list, which later loads return. The fixture registers the fakes before a
 * controller is made, and moves time and Qt events forward together; without that, delayed answers
 * would not arrive.
 */
#include "device_list_world.h"

#include <algorithm>
#include <QCoreApplication>
#include <QDateTime>

#include "core/clock.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/snapshot_command.h"
#include "model/view_model/device_info.h"
#include "stores/device_manager.h"

namespace widgets::testing {

// The call is logged before it can fail, so failed loads are counted too. The exception is kept in
// the task and reaches the caller when it is awaited.
QCoro::Task<ModelList> ScriptedDeviceProvider::loadDevices(bool flag, bool, bool v3) {
  calls.push_back(std::string("loadDevices ") + (flag ? "cache" : "fresh") + (v3 ? " v3" : ""));
  if (failLoad) throw std::runtime_error("device list answered 500");
  // Runs before the list is copied, so the hook can still change what this very load returns.
  if (onLoad) onLoad();
  co_return ModelList(models);
}

QCoro::Task<ScriptedDeviceProvider::OptionalConnectState> ScriptedDeviceProvider::connectDeviceDirectly2(
    std::string deviceId, model::Json) {
  // Counted before the new line is added, so the first call takes answer 0. Once the script is
  // used up the answer is empty; the last one is not repeated.
  const size_t used = std::count_if(adds.begin(), adds.end(), [](const auto& line) { return line.starts_with("connect "); });
  adds.push_back("connect " + deviceId);
  co_return used < directConnects.size() ? directConnects[used] : std::nullopt;
}

QCoro::Task<model::AddDeviceState> ScriptedDeviceProvider::addDevice(std::string deviceId, std::string name,
                                                                     model::DeviceTypeModel, std::string, bool) {
  adds.push_back("add " + deviceId + " " + name);
  // The device joins the list on success alone, so a later load finds it just as after a real
  // addition.
  if (addAnswer == model::AddDeviceState::success) models.push_back(DeviceListTest::listedDevice(deviceId, name, "0"));
  co_return addAnswer;
}

QCoro::Task<ScriptedDeviceProvider::OptionalText> ScriptedDeviceProvider::getCheckErrorUserName(std::string deviceId,
                                                                                               model::Json,
                                                                                               model::DeviceTypeModel) {
  adds.push_back("holder " + deviceId);
  co_return OptionalText(holder);
}

QCoro::Task<ScriptedDeviceProvider::OptionalInt> ScriptedDeviceProvider::mqttBindIPCDevice(std::string deviceId,
                                                                                           model::AddDeviceScene,
                                                                                           std::string text) {
  adds.push_back("mqtt " + deviceId + " " + text);
  // 200 is the answer treated as success here; with any other the list stays unchanged.
  if (mqttAnswer == 200) models.push_back(DeviceListTest::listedDevice(deviceId, text, "0"));
  co_return mqttAnswer;
}

namespace {

// Gives the answers one after another and then repeats the last: with two answers, a sixth call
// (used = 5) takes min(5, 1) = 1, the second. The empty case is handled first because size() - 1
// would wrap around.
template <typename T>
T inTurn(const std::vector<T>& answers, size_t used, T none) {
  if (answers.empty()) return none;
  return answers[std::min(used, answers.size() - 1)];
}

// The number of earlier calls of a kind, which serves as the index of the next answer. Callers
// pass the prefix with its trailing space, so a longer call name does not match.
size_t countOf(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::count_if(lines.begin(), lines.end(), [&](const auto& line) { return line.starts_with(prefix); });
}

}  // namespace

QCoro::Task<int64_t> ScriptedDeviceProvider::addNVRDevice(std::string deviceId, std::string password) {
  // Has to be read before the line below is logged, or the first answer would be skipped.
  const size_t used = countOf(adds, "nvrlogin ");
  adds.push_back("nvrlogin " + deviceId + " " + password);
  co_return inTurn<int64_t>(nvrLogins, used, -1);
}

QCoro::Task<std::string> ScriptedDeviceProvider::setNVRBBinding(std::string deviceId) {
  adds.push_back("nvrbind " + deviceId);
  // The recorder is listed when a password is handed out, and the lookup keeps a repeated binding
  // from listing it twice.
  if (!nvrNewPassword.empty() && !getDeviceModel(deviceId))
    models.push_back(DeviceListTest::listedDevice(deviceId, "", "NVR"));
  co_return std::string(nvrNewPassword);
}

QCoro::Task<std::string> ScriptedDeviceProvider::getNVRBBinding(std::string deviceId) {
  const size_t used = countOf(adds, "nvrresult ");
  adds.push_back("nvrresult " + deviceId);
  // Without a script each poll answers "-1"; with one, the last result holds for all further
  // polls.
  co_return inTurn<std::string>(nvrBindResults, used, "-1");
}

QCoro::Task<ModelPtr> ScriptedDeviceProvider::findNVRDevice(std::string deviceId, model::Json) {
  adds.push_back("nvrfind " + deviceId);
  co_return getDeviceModel(deviceId);
}

QCoro::Task<bool> ScriptedDeviceProvider::setDeviceBindSuc(std::string area, std::string user, ModelPtr model) {
  adds.push_back("bindsuc " + area + " " + user + " " + model->id);
  co_return true;
}

// Passes through connecting to connected. The start and end lines let a test see whether
// connections overlapped. If the connector throws, the end line is missing and the model stays in
// connecting.
QCoro::Task<model::DeviceConnectState> ScriptedDeviceProvider::connectDevice(ModelPtr model, bool) {
  connectLog.push_back("start " + model->id);
  model->connectState.set(model::DeviceConnectState::connecting);
  // A connector set by the test decides how long connecting takes; the plain delay is used only
  // without one.
  if (connector) {
    auto connecting = connector(model);
    co_await std::move(connecting);
  } else if (connectDelay.count() > 0) {
    co_await core::sleepFor(connectDelay);
  }
  model->connectState.set(model::DeviceConnectState::connected);
  connectLog.push_back("end " + model->id);
  co_return model::DeviceConnectState::connected;
}

QCoro::Task<bool> ScriptedDeviceProvider::wakeupNVRChn(ModelPtr model, int64_t channel) {
  wakeLog.push_back(model->id + " " + std::to_string(channel));
  if (wakeDelay.count() > 0) co_await core::sleepFor(wakeDelay);
  co_return false;  // as the scripted list's default: nothing is woken
}

QCoro::Task<bool> ScriptedDeviceProvider::deleteDevice(ModelPtr model, model::Json) {
  deleteLog.push_back("start " + model->id);
  // A day on the fake clock, so in a test that advances by less the deletion stays open: a start
  // line with no end line.
  if (deleteHangs) co_await core::sleepFor(std::chrono::hours(24));
  if (deleteDelay.count() > 0) co_await core::sleepFor(deleteDelay);
  deleteLog.push_back("end " + model->id);
  // The end line is written for a refused deletion as well, and the provider's list is left alone
  // either way.
  co_return deleteAnswer;
}

QCoro::Task<bool> ScriptedDeviceProvider::getCurrentIntercomState(std::string deviceId) {
  calls.push_back("getCurrentIntercomState " + deviceId);
  co_return intercomAnswer;
}

QCoro::Task<bool> ScriptedDeviceProvider::setDeviceScanString(std::string text) {
  calls.push_back("setDeviceScanString " + text);
  co_return true;
}

QCoro::Task<ModelList> ScriptedDeviceProvider::refreshDeviceState() {
  calls.push_back("refreshDeviceState");
  co_return ModelList(models);
}

QCoro::Task<bool> ScriptedDeviceProvider::getNVRListInfo(ModelPtr model) {
  // The turn is counted per recorder and fixed before the delay, so overlapping reads keep their
  // own answers. Past the end of the script a read succeeds: with {false, true} the third answer
  // is true.
  const size_t turn = size_t(std::count(calls.begin(), calls.end(), "getNVRListInfo " + model->id));
  calls.push_back("getNVRListInfo " + model->id);
  if (nvrListDelay.count() > 0) co_await core::sleepFor(nvrListDelay);
  co_return turn < nvrListAnswers.size() ? nvrListAnswers[turn] : true;
}

QCoro::Task<bool> ScriptedDeviceProvider::nvrRelayDelChn(int64_t channel, ModelPtr model) {
  calls.push_back("nvrRelayDelChn " + model->id + " " + std::to_string(channel));
  co_return delChnAnswer;
}

QCoro::Task<bool> ScriptedDeviceProvider::nvrRelayAutoAdd(model::Json value, ModelPtr model) {
  // The comparison holds for a JSON true alone; a JSON number 1 would be logged as 0.
  calls.push_back("nvrRelayAutoAdd " + model->id + (value == true ? " 1" : " 0"));
  if (autoAddDelay.count() > 0) co_await core::sleepFor(autoAddDelay);
  co_return true;
}

QCoro::Task<model::IDeviceProvider::OptionalJsonMap> ScriptedDeviceProvider::nvrRelayDiskFormat(model::Json, ModelPtr model,
                                                                                            std::string text) {
  calls.push_back("nvrRelayDiskFormat " + model->id + " " + text);
  if (formatDelay.count() > 0) co_await core::sleepFor(formatDelay);
  // Each answer is used up, so once the queue is empty the call gives no value instead of
  // repeating the last one.
  if (formatAnswers.empty()) co_return std::nullopt;
  OptionalJsonMap answer = std::move(formatAnswers.front());
  formatAnswers.pop_front();
  co_return answer;
}

QCoro::Task<model::IDeviceProvider::OptionalJsonMap> ScriptedDeviceProvider::nvrRelayGetWifiInfo(ModelPtr) {
  // Nothing configured means no answer, which differs from answering with an empty map.
  if (apInfo.empty()) co_return std::nullopt;
  co_return model::JsonMap(apInfo);
}

QCoro::Task<bool> ScriptedDeviceProvider::nvrRelaySetWifiChn(model::Json adaptive, model::Json auto5g, int64_t channel,
                                                             model::Json channel5g, ModelPtr model, int64_t area) {
  std::string call = "nvrRelaySetWifiChn " + model->id + " zooe=" + std::to_string(area) +
                     " channel=" + std::to_string(channel) + " adaptive=" + (adaptive == true ? "1" : "0");
  // Stored so that a later nvrRelayGetWifiInfo returns what was set here. The adaptive flag is
  // logged but not stored.
  apInfo["zooe"] = area;
  apInfo["channel"] = channel;
  // The 5 GHz entries are written only when a channel is given; a null leaves the stored ones, and
  // the log line, without them.
  if (!channel5g.is_null()) {
    call += " 5g=" + channel5g.dump() + " auto5g=" + (auto5g == true ? "1" : "0");
    apInfo["channel_5g"] = channel5g;
    apInfo["auto_5g"] = auto5g == true ? 1 : 0;
  }
  calls.push_back(call);
  co_return true;
}

QCoro::Task<bool> ScriptedDeviceProvider::nvrRelaySetTimeZone(ModelPtr model, OptionalInt time, OptionalInt timezone) {
  // The zone is logged with its value, the time only as present or not, so a check need not know
  // the exact moment.
  calls.push_back("nvrRelaySetTimeZone " + model->id + " zone=" + (timezone ? std::to_string(*timezone) : "none") +
                  " time=" + (time ? "set" : "none"));
  co_return true;
}

QCoro::Task<model::IDeviceProvider::OptionalText> ScriptedDeviceProvider::getNVRDeviceSnapshot(ModelPtr model,
                                                                                      std::string channelKey,
                                                                                      int64_t channel,
                                                                                      bool useCached) {
  calls.push_back("getNVRDeviceSnapshot " + channelKey);
  // Unlike the scripted answers, this goes through the model's own session to its snapshot
  // command. A missing model, data, session or command ends in an empty answer.
  auto session = model && model->data ? model->data->device() : nullptr;
  auto* snapshots = session ? session->layer<device::SnapshotCommand>() : nullptr;
  if (!snapshots) co_return std::nullopt;
  const device::SnapshotFile file = co_await snapshots->getNVRSnapshot(channelKey, static_cast<int>(channel), useCached);
  if (!file) co_return std::nullopt;
  co_return file->string();
}

// The base comes first, then the sign-in and the fakes, all before a test makes the controller,
// which listens to the provider from the start.
void DeviceListTest::SetUp() {
  StoreTest::SetUp();
  signIn(kUserId);
  locator_->put<model::IDeviceProvider>(provider_);
  locator_->put<model::IDeviceSettingProvider>(settings_);
  locator_->put<model::IUserProvider>(users_);
}

// Takes down in reverse: the controller goes with the locator, the clock then runs on so that its
// loop can end, and the base follows last.
void DeviceListTest::TearDown() {
  locator_->reset();
  // The loop notices the missing controller on its next pass.
  advance(std::chrono::seconds(2));
  // The device manager is shared by all tests, so channel models left here would show up in the
  // next one.
  for (const auto& id : nvrIds_) stores::DeviceManager::getInstance().deleteModelMap(id);
  StoreTest::TearDown();
}

// Builds a listed device that is online but not yet connected, so that a load has something to
// connect. The creation time is fixed to keep runs alike, and the name goes into both the entry
// and the model.
ModelPtr DeviceListTest::listedDevice(const std::string& id, const std::string& name, const std::string& type) {
  auto entry = std::make_shared<model::DeviceInfo>(id, "pw", type, type == "NVR" ? "N1" : "C1",
                                                   QDateTime::fromMSecsSinceEpoch(1700000000000), std::nullopt, "", 0,
                                                   id, false, name);
  auto model = std::make_shared<model::DeviceModel>(id, std::move(entry));
  model->name.set(name);
  model->onLineStatus.set(model::DeviceOnLineState::online);
  model->connectState.set(model::DeviceConnectState::disconnect);
  return model;
}

ModelPtr DeviceListTest::camera(const std::string& id, const std::string& name) {
  return listedDevice(id, name, "IPC");
}

ModelPtr DeviceListTest::nvr(const std::string& id, const std::string& name) { return listedDevice(id, name, "NVR"); }

// The index counts from 0 and becomes part of the id: "ABC123" with 9 gives "ABC123_9". nvrId
// holds this whole id, not the recorder's. Unlike a listed device, a channel has no info entry and
// starts connected.
ModelPtr DeviceListTest::channel(const std::string& nvrId, int index, const std::string& name) {
  const std::string id = nvrId + "_" + std::to_string(index);
  auto model = std::make_shared<model::DeviceModel>(id, nullptr);
  model->nvrId = id;
  model->name.set(name);
  model->connectState.set(model::DeviceConnectState::connected);
  model->onLineStatus.set(model::DeviceOnLineState::online);
  return model;
}

// The locator owns the controller; the reference is valid until the instance is deleted or the
// locator is reset.
AppDeviceLogic& DeviceListTest::putLogic() { return locator_->put<AppDeviceLogic>(std::make_shared<AppDeviceLogic>()); }

// Moves in steps of 100 ms so that a sleep begun on the way is timed from about then and not from
// the end of the span. A span that is no multiple is rounded up: 250 ms moves the clock by 300.
void DeviceListTest::advance(std::chrono::milliseconds span) {
  for (auto step = std::chrono::milliseconds(0); step < span; step += std::chrono::milliseconds(100)) {
    QCoreApplication::processEvents();
    clock_.advance(std::chrono::milliseconds(100));
  }
  // Delivers what the last step released; with a span of 0 this is all that happens.
  QCoreApplication::processEvents();
}

// Returns whether the task ended within the limit, counted on the fake clock. Ending with an
// exception counts as well, so callers must check the outcome separately.
bool DeviceListTest::runOnClock(QCoro::Task<void> task, std::chrono::milliseconds limit) {
  // Shared with the callbacks because the task may end after this function has given up, when a
  // local flag would be gone.
  auto done = std::make_shared<bool>(false);
  std::move(task).then([done] { *done = true; }, [done](const std::exception&) { *done = true; });
  // The flag is tested before each step, so a task that finishes at once costs no time on the
  // clock.
  for (auto waited = std::chrono::milliseconds(0); !*done && waited < limit; waited += std::chrono::milliseconds(100))
    advance(std::chrono::milliseconds(100));
  return *done;
}

}  // namespace widgets::testing
