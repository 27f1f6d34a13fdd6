// Adding, deleting, NVR binding and relay, access-point entries, preset pictures and
// the LAN address against cloudsim and camsim.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <cstdlib>
#include <filesystem>

#include "device/basis_device.h"
#include "device/camera_device/camera_device.h"
#include "device/device_config.h"
#include "device/nvr/wakeup_command_nvr.h"
#include "device/wakeup/device_wakeup_server.h"
#include "edit_world.h"
#include "model/providers/device/bloc_local_devices.h"
#include "model/providers/device/bloc_session_listeners.h"
#include "model/providers/device/device_bloc.h"
#include "model/providers/device/device_small_state.h"
#include "model/providers/device/pet_provider.h"
#include "model/records/device_type.h"
#include "model/view_model/device_model.h"
#include "stores/config_manager.h"
#include "stores/device_manager.h"
#include "stores/device_rebind_history_manager.h"

namespace model::testing {
namespace {

using nlohmann::json;

stores::DeviceManager& devices() { return stores::DeviceManager::getInstance(); }

MotorDirection direction(int position) { return static_cast<MotorDirection>(position); }
// These are the positions in the enum, the same as the row numbers in the motor table of the rules
// test: 0 has an NVR move, 14 has none.
constexpr int kStartUp = 0;
constexpr int kStartPolylineLoop = 14;

// Positions of the first command holding each part, in the device's log order.
std::vector<size_t> positionsOf(const std::vector<json>& commands, const std::vector<std::string>& parts) {
  std::vector<size_t> positions;
  for (const auto& part : parts) {
    // A part that is not found gets commands.size(), one past the last position. A caller has to
    // compare with that size before it reads the position as a real one.
    size_t at = commands.size();
    for (size_t i = 0; i < commands.size(); ++i)
      if (commands[i].value("command", "").find(part) != std::string::npos) {
        at = i;
        break;
      }
    positions.push_back(at);
  }
  return positions;
}

TEST_F(DeviceEditTest, AddingSendsTheKindsCodesAndRefusesUnknownKinds) {
  // The id is given in lower case and is expected in upper case both in the request and as the key
  // of the new entry, so later look-ups must use the upper-case form.
  const auto added = run(provider_->addDevice("eddoor1", "Door", DeviceTypeModel(DeviceType::doorbell), "pw-door", false));
  ASSERT_TRUE(added.has_value());
  EXPECT_EQ(*added, AddDeviceState::success);
  const auto adds = requestsTo("/device/v2/add");
  // The count stops the test before adds[0] is read, and it shows that one add sends one request.
  ASSERT_EQ(adds.size(), 1u);
  EXPECT_EQ(adds[0]["body"]["did"], "EDDOOR1");
  EXPECT_EQ(adds[0]["body"]["model"], "ZLM7");
  EXPECT_EQ(adds[0]["body"]["mode"], "19");
  EXPECT_EQ(adds[0]["body"]["type"], "0");
  ASSERT_TRUE(devices().getDeviceInfoAs<DeviceInfo>("EDDOOR1"));
  EXPECT_EQ(devices().getDeviceInfoAs<DeviceInfo>("EDDOOR1")->password(), "pw-door");

  // A kind without cloud codes is refused before anything is sent, so the number of add requests
  // stays at one.
  EXPECT_EQ(run(provider_->addDevice("EDDOOR2", "x", DeviceTypeModel(DeviceType::unnamed5), "", false)),
            AddDeviceState::noSupportID);
  EXPECT_EQ(requestsTo("/device/v2/add").size(), 1u);
}

TEST_F(DeviceEditTest, ConflictsOfTheCloudBinding) {
  const DeviceTypeModel camera(DeviceType::qrt3);
  // Already on the account but not on this computer: the record is updated all the same.
  EXPECT_EQ(run(provider_->addDevice("EDOWN2", "Cam", camera, "pw2", false)), AddDeviceState::success);
  ASSERT_EQ(requestsTo("/device/v2/update").size(), 1u);
  EXPECT_EQ(requestsTo("/device/v2/update")[0]["body"]["did"], "EDOWN2");

  // Held by another account: its real name, else its name, else its id.
  EXPECT_EQ(run(provider_->addDevice("EDHELD1", "Cam", camera, "", false)), AddDeviceState::hasUserError);
  const std::vector<std::pair<std::string, std::string>> holders = {
      {"EDHELD1", "Hana Holder"}, {"EDHELD2", "noreal11"}, {"EDHELD3", "200012"}};
  // The three devices cover the three steps of the name fallback, one each. value_or folds a task
  // without a result into "no name", so either case fails the comparison.
  for (const auto& [id, name] : holders)
    EXPECT_EQ(run(provider_->getCheckErrorUserName(id, "Cam", camera)).value_or(std::nullopt), name) << id;

  // A 550 naming the user himself is a success.
  ASSERT_TRUE(cloud().setStatus("/device/v2/add", 550, {{"code", 550}, {"userid", kOwner}}));
  EXPECT_EQ(run(provider_->addDevice("EDSELF9", "Cam", camera, "pw9", false)), AddDeviceState::success);
  // The forced answer is taken back, so it does not reach later add requests.
  EXPECT_TRUE(cloud().setStatus("/device/v2/add", 0, nullptr));
}

TEST_F(DeviceEditTest, SelfBindingKeepsTheP2PRecordAndLogsNoSecret) {
  const auto code = run(provider_->mqttBindIPCDevice("EDMQTT1", AddDeviceScene::manual, "Cam"));
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 200);
  // The record is kept under the device's id, while the did inside it is the separate P2P id
  // returned by the binding.
  const auto record = stores::ConfigManager::getInstance().getP2PDeviceid("EDMQTT1");
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(json::parse(*record)["did"], "EDMQTT1-P2P");
  const auto binds = requestsTo("/device/v3/add");
  ASSERT_EQ(binds.size(), 1u);
  EXPECT_EQ(binds[0]["body"]["scene"], 1);
  // The random text differs from run to run, so it is taken from the request that was sent and
  // then searched for in the log.
  const std::string random = binds[0]["body"]["plaintext"];
  const std::string log = decodedAppLog();
  // Finding the call's own log line first proves that the log was written and decoded. Without it,
  // the two checks for missing text would also pass on an empty log.
  EXPECT_NE(log.find("mqttBindIPCDevice EDMQTT1"), std::string::npos);
  EXPECT_EQ(log.find(random), std::string::npos);
  EXPECT_EQ(log.find("EDMQTT1-P2P"), std::string::npos);
}

TEST_F(DeviceEditTest, DeletingAnOwnedCameraResetsRebootsAndClearsItsValues) {
  // The camera comes from the cloud's list, whose element for an owned device carries
  // no "doubleCheck": the signed-in user owns it.
  ASSERT_TRUE(run(provider_->loadDevices(false)).has_value());
  const ModelPtr model = provider_->getDeviceModel("EDOWN1");
  ASSERT_TRUE(model && model->data);
  // The entry is held here as well, so its session can still be used in the steps below whatever
  // happens to the model.
  const auto entry = model->data;
  EXPECT_EQ(entry->doubleCheck, std::to_string(kOwner));
  EXPECT_EQ(model->isSharedDevice.value(), std::optional<bool>(false));
  EXPECT_EQ(entry->password(), std::optional<std::string>("pw-own1"));
  // The reset and the reboot are device commands, so the session is connected before the delete.
  ASSERT_EQ(run(entry->device()->connect()), device::CameraConnectState::connected);
  // No history mark may exist yet. Otherwise the same question at the end would not show that this
  // delete wrote it.
  EXPECT_FALSE(
      provider_->rebindHistory().getHistoryVisibleStart("EDOWN1", std::to_string(kOwner), std::to_string(kOwner)));
  // Three values of different kinds are planted under the id, so that the delete has something to
  // clear. Each is asked for again afterwards and must be gone.
  ASSERT_TRUE(provider_->smallState().setCurrentIntercomState("EDOWN1", true));
  ASSERT_TRUE(devices().setNoSupportCustomVoice("EDOWN1", 1));
  ASSERT_TRUE(devices().setDeviceSimCardVsim("EDOWN1", "vsim-1"));

  EXPECT_EQ(run(provider_->deleteDevice(model, nullptr)), true);
  const auto order = positionsOf(cam().commands("EDOWN1"), {"restore_factory", "reboot"});
  // The position is compared with the log's size first, since positionsOf answers the size for a
  // command that was not sent. The reset has to be ahead of the reboot.
  ASSERT_LT(order[0], cam().commands("EDOWN1").size());
  EXPECT_LT(order[0], order[1]);
  const auto paths = pathsSinceStart();
  const auto deleted = std::find(paths.begin(), paths.end(), "/device/v3/delete");
  ASSERT_NE(deleted, paths.end());
  // The search starts at the delete request and not at the beginning, so an earlier list load
  // cannot satisfy it. The list must be fetched again after the cloud has dropped the device.
  EXPECT_NE(std::find(deleted, paths.end(), "/device/v2/show"), paths.end());
  EXPECT_EQ(provider_->getDeviceModel("EDOWN1"), nullptr);
  EXPECT_FALSE(devices().getDeviceInfo("EDOWN1"));
  EXPECT_FALSE(devices().getNoSupportCustomVoice("EDOWN1").has_value());
  EXPECT_FALSE(devices().getCurrentIntercomState("EDOWN1", "CORVANE").has_value());
  EXPECT_FALSE(devices().getDeviceSimCardVsim("EDOWN1").has_value());
  // The cached password is the exception: it outlives the delete while the other values of the id
  // are cleared.
  EXPECT_EQ(devices().getCachePassword("EDOWN1"), "pw-own1");
  // The owner's delete is recorded: a later binding of theirs keeps the history visible.
  EXPECT_TRUE(
      provider_->rebindHistory().getHistoryVisibleStart("EDOWN1", std::to_string(kOwner), std::to_string(kOwner)));
}

// Cloud bindings that succeed while the list cannot be fetched (no list applied yet in
// this run): each reports its binding, and nothing escapes.
TEST_F(DeviceEditTest, ABindingHoldsWhenTheListAfterItFails) {
  // The simulator lets the first "after" requests for the list pass and then fails the next two.
  // Two failures are needed because a list load here fetches twice before it gives up.
  const auto failShows = [&](int after) {
    return cloud().control(
        {{"cmd", "set_status"}, {"path", "/device/v2/show"}, {"status", 500}, {"times", 2}, {"after", after}});
  };
  // The add's own fresh list passes; the load's two fetches after it fail.
  ASSERT_TRUE(failShows(1));
  EXPECT_EQ(run(provider_->addDevice("EDDOFRESH1", "Cam", DeviceTypeModel(DeviceType::qrt3), "pw-fresh", false)),
            AddDeviceState::success);
  EXPECT_TRUE(devices().getDeviceInfoAs<DeviceInfo>("EDDOFRESH1"));
  ASSERT_TRUE(failShows(0));
  // The device answers 200 although both fetches of the list fail, so the binding's result does
  // not depend on the reload.
  EXPECT_EQ(run(provider_->mqttBindIPCDevice("EDMQTT1", AddDeviceScene::manual, "Cam")), std::optional<int64_t>(200));
  ASSERT_TRUE(failShows(0));
  const auto found = run(provider_->findNVRDevice("ENVR01", nullptr));
  // The outer optional shows that the task finished instead of throwing. The null inside it means
  // that the NVR was not found, as no list could be read.
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(*found, nullptr);
  // The seven requests are one passed and two failed for the add, two failed for the self-binding
  // and two failed for the NVR search: 3 + 2 + 2.
  EXPECT_EQ(requestsTo("/device/v2/show").size(), 7u);
  EXPECT_TRUE(cloud().setStatus("/device/v2/show", 0));
}

// A wake-up look-up that answers at once (the app information already read) reaches the
// entry an add makes, and the wake-up servers keep the device: the add's own work, seen
// with the list load after it failing.
TEST_F(DeviceEditTest, AnAddedDeviceKeepsTheWakeUpFlagOfALookUpThatAnswersAtOnce) {
  // The coroutine returns without suspending, so its answer is there while the entry is still
  // being set up. A look-up that answers later would not exercise this order.
  DeviceInfo::wakeUpLookup() = []() -> QCoro::Task<std::optional<bool>> { co_return true; };
  ASSERT_TRUE(cloud().control(
      {{"cmd", "set_status"}, {"path", "/device/v2/show"}, {"status", 500}, {"times", 2}, {"after", 1}}));
  EXPECT_EQ(run(provider_->addDevice("EDDOWAKE1", "Cam", DeviceTypeModel(DeviceType::qrt3), "pw-wake", false)),
            AddDeviceState::success);
  // One fetch passes inside the add and two fail in the load after it. No later list is applied
  // that could set the flag again, so what is checked below is the add's own work.
  EXPECT_EQ(requestsTo("/device/v2/show").size(), 3u);
  const auto entry = devices().getDeviceInfoAs<DeviceInfo>("EDDOWAKE1");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->autoWakeup(), std::optional<bool>(true));
  // The flag is held twice, in the entry and by the wake-up server under the device id. Both have
  // to agree.
  EXPECT_EQ(device::DeviceWakeUpServer::getInstance().checkAutoWakeup("EDDOWAKE1"), std::optional<bool>(true));
}

TEST_F(DeviceEditTest, ASharedDeviceIsNotResetAndARefusedDeleteKeepsEverything) {
  // The last argument names another account as owner, and the model is marked as shared as well.
  // The session is still connected, so the missing reset is a decision and not the result of
  // having no connection.
  const auto shared = addEntry("EDSHR1", "pw-shr1", "0", std::to_string(kHolder));
  const ModelPtr sharedModel = listModel(shared);
  sharedModel->isSharedDevice.set(true);
  ASSERT_EQ(run(shared->device()->connect()), device::CameraConnectState::connected);
  EXPECT_EQ(run(provider_->deleteDevice(sharedModel, nullptr)), true);
  EXPECT_TRUE(commandsWith("EDSHR1", "restore_factory").empty());
  EXPECT_TRUE(requestsTo("/nvr/unBindLog").empty());

  const auto refused = addEntry("EDFAIL1", "pw-fail1");
  const ModelPtr refusedModel = listModel(refused);
  // The value 2 is planted as a witness: if anything were cleared before the cloud agreed, it
  // would be missing after the refused delete.
  ASSERT_TRUE(provider_->smallState().configDeviceKanShou("EDFAIL1", 2));
  ASSERT_TRUE(cloud().setStatus("/device/v3/delete", 500, {{"code", 500}}));
  EXPECT_EQ(run(provider_->deleteDevice(refusedModel, nullptr)), false);
  EXPECT_TRUE(cloud().setStatus("/device/v3/delete", 0, nullptr));
  // The same model and entry objects must still be there, not equal copies. Local state is cleared
  // only once the cloud has accepted the delete.
  EXPECT_EQ(provider_->getDeviceModel("EDFAIL1"), refusedModel);
  EXPECT_EQ(devices().getDeviceInfo("EDFAIL1"), refused);
  EXPECT_EQ(devices().getDeviceKanShou("EDFAIL1"), 2);
}

TEST_F(DeviceEditTest, DeletingALocalDeviceResetsItWithoutTheCloud) {
  const auto local = addEntry("EDLOC1", "pw-loc1");
  // The local mark is what sends the delete down the path without the cloud. Here the reset is
  // sent but no reboot follows, unlike for an owned camera.
  local->setLocalDevice(true);
  const ModelPtr model = listModel(local);
  ASSERT_EQ(run(local->device()->connect()), device::CameraConnectState::connected);
  EXPECT_EQ(run(provider_->deleteDevice(model, nullptr)), true);
  EXPECT_TRUE(requestsTo("/device/v3/delete").empty());
  EXPECT_FALSE(commandsWith("EDLOC1", "restore_factory").empty());
  EXPECT_TRUE(commandsWith("EDLOC1", "reboot").empty());
}

TEST_F(DeviceEditTest, RemovingALocalRecordKeepsDevicesWhoseIdsContainIt) {
  const std::vector<std::string> texts = {"var realdeviceid=\"AB1\";\r\nvar deviceid=\"P1\";",
                                          "var realdeviceid=\"AB12\";\r\nvar deviceid=\"P12\";"};
  ASSERT_TRUE(stores::Preferences::instance().set(stores::keys::localDevice, texts));
  // Local records exist twice, as texts in the preferences and as parsed maps. The reference is to
  // the live list, so the removal shows through it, and both copies must lose the same record.
  auto& parsed = DeviceBloc::localDevices();
  parsed = {DeviceBloc::getMap(texts[0]), DeviceBloc::getMap(texts[1])};
  // AB1 is contained in AB12, so a removal by substring would take both records. Only the whole id
  // may match, and a second removal finds nothing and answers false.
  EXPECT_EQ(run(DeviceProvider::deviceBloc().localParts()._removeLocalDevice("AB1")), true);
  EXPECT_EQ(stores::Preferences::instance().get(stores::keys::localDevice), std::vector<std::string>{texts[1]});
  ASSERT_EQ(parsed.size(), 1u);
  EXPECT_EQ(parsed[0]["realdeviceid"], "AB12");
  EXPECT_EQ(run(DeviceProvider::deviceBloc().localParts()._removeLocalDevice("AB1")), false);
}

TEST_F(DeviceEditTest, NvrBindingNeedsTheTemporarySessionAndFindReloads) {
  // Without a temporary session of that id nothing is sent.
  EXPECT_EQ(run(provider_->getNVRBBinding("ENVR01")), "-1");
  EXPECT_EQ(run(provider_->setNVRBBinding("ENVR01")), "");
  EXPECT_TRUE(commandsWith("ENVR01", "bind_res").empty());

  // The search goes through the account's list and not through the temporary session, so it
  // succeeds where the binding calls could not.
  const auto found = run(provider_->findNVRDevice("ENVR01", nullptr));
  ASSERT_TRUE(found.has_value());
  ASSERT_TRUE(*found);
  EXPECT_EQ((*found)->id, "ENVR01");
}

TEST_F(DeviceEditTest, AddingAnNvrLogsInBindsAndDropsTheBoundSession) {
  // A wrong password answers camsim's login code and leaves the session unusable.
  EXPECT_EQ(run(provider_->addNVRDevice("ENVR01", "wrong-pw")), -10000);
  ASSERT_TRUE(provider_->nvrBasicDevice);
  EXPECT_NE(provider_->nvrBasicDevice->connectState(), device::CameraConnectState::connected);

  // The right one is accepted and the temporary session may send the binding commands.
  EXPECT_EQ(run(provider_->addNVRDevice("ENVR01", "nvr-pw")), 0);
  ASSERT_TRUE(provider_->nvrBasicDevice);
  EXPECT_EQ(provider_->nvrBasicDevice->connectState(), device::CameraConnectState::connected);
  // An unbound answer keeps the temporary session, which the binding call right after it needs.
  // Only the bound answer ends it.
  EXPECT_EQ(run(provider_->getNVRBBinding("ENVR01")), "-1");  // not bound to the owner yet
  ASSERT_TRUE(provider_->nvrBasicDevice);

  // Binding sends the signed-in account's id and key (masked in camsim's log).
  EXPECT_EQ(run(provider_->setNVRBBinding("ENVR01")), "nvr-pw");
  const auto bindings = commandsWith("ENVR01", "set_ipc_binding_info.cgi");
  ASSERT_EQ(bindings.size(), 1u);
  const std::string logged = bindings.front().value("command", "");
  // The account's key must not be readable in the logged command, while the account's id must be
  // there as the field U.
  EXPECT_EQ(logged.find(kOwnerKey), std::string::npos) << logged;
  EXPECT_NE(logged.find(R"("U":")" + std::to_string(kOwner) + "\""), std::string::npos) << logged;

  // The bound answer drops the temporary session: binding again sends nothing.
  EXPECT_EQ(run(provider_->getNVRBBinding("ENVR01")), "0");
  // From here on the NVR has no temporary session. The next binding answers an empty text and the
  // number of binding commands stays at one.
  EXPECT_FALSE(provider_->nvrBasicDevice);
  EXPECT_EQ(run(provider_->setNVRBBinding("ENVR01")), "");
  EXPECT_EQ(commandsWith("ENVR01", "set_ipc_binding_info.cgi").size(), 1u);
}

TEST_F(DeviceEditTest, TheCloudBindingAnswersTheCloudsCodeOrNone) {
  const std::vector<std::pair<std::string, std::optional<int64_t>>> cases = {
      {"EDMQCODE9", 20009}, {"EDMQCODE12", 20012}, {"EDMQNONE", std::nullopt}};
  for (const auto& [did, code] : cases) {
    SCOPED_TRACE(did);
    const auto answer = run(provider_->mqttBindIPCDevice(did, AddDeviceScene::manual, "Cam"));
    // The outer optional says that the task finished, the inner one holds the cloud's code and is
    // empty if the cloud gave none. Comparing the inner value covers all three cases.
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, code);
    EXPECT_FALSE(stores::ConfigManager::getInstance().getP2PDeviceid(did)) << "no P2P record without a binding";
  }
  // One request per case means that a refusal is passed on and not tried again.
  EXPECT_EQ(requestsTo("/device/v3/add").size(), cases.size());
}

TEST_F(DeviceEditTest, ARefusedNvrBindingAnswersNoPassword) {
  // ENVR02 logs in but answers "-1" to every binding: the password is not handed on.
  ASSERT_EQ(run(provider_->addNVRDevice("ENVR02", "nvr-pw2")), 0);
  // The empty text looks the same as that of a missing session. The count on the next line tells
  // them apart: here the command did reach the NVR and was refused.
  EXPECT_EQ(run(provider_->setNVRBBinding("ENVR02")), "");
  EXPECT_EQ(commandsWith("ENVR02", "set_ipc_binding_info.cgi").size(), 1u);
  EXPECT_EQ(run(provider_->getNVRBBinding("ENVR02")), "-1");
}

TEST_F(DeviceEditTest, NvrRelayTimeZoneMotorsAndChannels) {
  const auto entry = addEntry("ENVR01", "nvr-pw", "NVR");
  const ModelPtr nvr = listModel(entry);
  ASSERT_EQ(run(provider_->connectNVRDevice(nvr, "nvr-pw")), DeviceConnectState::connected);
  auto* nvrCommands = entry->device()->layer<device::WakeupCommandnvr>();
  ASSERT_TRUE(nvrCommands);
  // The flag for setting the time is not there at once after the login, so it is awaited before
  // the first time zone is sent.
  ASSERT_TRUE(waitFor([&] { return nvrCommands->isNvrSupportTimeSet; }));

  auto zonesSent = [&] {
    std::vector<int64_t> zones;
    for (const auto& entry : commandsWith("ENVR01", "time_set")) {
      // Parsing without exceptions turns a text that is not JSON into a value without keys, which
      // is then skipped. A time_set without a zone is kept as -1 and would show up in the
      // comparison.
      const json body = json::parse(entry.value("command", "{}"), nullptr, false);
      if (body.contains("time_set")) zones.push_back(body["time_set"].value("time_zone", -1));
    }
    return zones;
  };
  // The value -28800 lies outside 0..1500 and is converted, 720 + 28800 / 60 = 1200. The 0 after
  // it lies inside and is sent as it is.
  EXPECT_EQ(run(provider_->nvrRelaySetTimeZone(nvr, std::nullopt, -28800)), true);
  EXPECT_EQ(run(provider_->nvrRelaySetTimeZone(nvr, std::nullopt, 0)), true);
  EXPECT_EQ(zonesSent(), (std::vector<int64_t>{1200, 0}));

  EXPECT_EQ(run(provider_->controlNVRMotorDirection(direction(kStartUp), nvr, 1)), true);
  const size_t moves = commandsWith("ENVR01", "ipc_ptz").size();
  // This direction has no NVR move, so the call answers false and sends nothing. The last logged
  // move is therefore still that of the upward start, command 1.
  EXPECT_EQ(run(provider_->controlNVRMotorDirection(direction(kStartPolylineLoop), nvr, 1)), false);
  ASSERT_EQ(commandsWith("ENVR01", "ipc_ptz").size(), moves);
  EXPECT_NE(commandsWith("ENVR01", "ipc_ptz").back().value("command", "").find("\"command\":1"), std::string::npos);

  stores::DeviceList::ChannelModels channels;
  for (int i = 0; i < 4; ++i) {
    // The four channel models share the NVR's entry and start with ids made from the NVR's id and
    // the channel number. The list answer replaces those ids below.
    auto channel = std::make_shared<DeviceModel>("ENVR01_" + std::to_string(i), entry);
    channel->nvrId = channel->id;
    channels.push_back(channel);
  }
  // The channel map made earlier is removed first, so the models read back later are the ones made
  // here.
  devices().deleteModelMap("ENVR01");
  devices().addDeviceModelMap("ENVR01", channels);
  auto statusReads = [&] {
    std::vector<size_t> reads;
    for (int i = 0; i < 4; ++i) reads.push_back(commandsWith("ENVR01_" + std::to_string(i), "get_status").size());
    return reads;
  };
  // Channels may have been asked for their status before, so the reads are counted on both sides
  // of the call and only the difference is judged.
  const auto readsBefore = statusReads();
  EXPECT_EQ(run(provider_->getNVRListInfo(nvr)), true);
  // One status read per camera: channels 0, 2 and 3.
  const auto readsAfter = statusReads();
  EXPECT_EQ(readsAfter[0] - readsBefore[0], 1u);
  // Channel 1 is the second sensor of the camera on channel 0, so the answer for channel 0 serves
  // both and no read of its own is sent.
  EXPECT_EQ(readsAfter[1] - readsBefore[1], 0u);
  EXPECT_EQ(readsAfter[2] - readsBefore[2], 1u);
  EXPECT_EQ(readsAfter[3] - readsBefore[3], 1u);
  std::vector<int64_t> sensors;
  std::vector<std::string> ids;
  for (const auto& held : *devices().deviceModels("ENVR01")) {
    const auto channel = std::dynamic_pointer_cast<DeviceModel>(held);
    sensors.push_back(channel->chnCurrentSensor);
    ids.push_back(channel->id);
  }
  // This is the channel plan applied to the models: the second sensor of camera A gets number 1,
  // and both of its channels take the same id. The nvrListInfoMap still has one element for each
  // of the four channels.
  EXPECT_EQ(sensors, (std::vector<int64_t>{0, 1, 0, 0}));
  EXPECT_EQ(ids, (std::vector<std::string>{"A_", "A_", "B_", "C_"}));
  EXPECT_EQ(nvr->nvrListInfoMap.value().size(), 4u);

  // A model without an entry sends nothing.
  auto bare = std::make_shared<DeviceModel>("ENVR01", nullptr);
  EXPECT_EQ(run(provider_->nvrRelayGetLed(bare)), false);
  EXPECT_FALSE(run(provider_->nvrRelayWifiSacnList(bare)).value_or(std::nullopt).has_value());
}

TEST_F(DeviceEditTest, LocalAccessPointEntriesAndTheirUpload) {
  auto& local = DeviceProvider::deviceBloc().localParts();
  // The version starting with 29 selects the doorbell's model code. The entry takes its id from
  // realdeviceid and is marked as local, which later keeps its delete away from the cloud.
  const auto doorbell = run(local._addLocalDevice(
      DeviceBloc::getMap("var realdeviceid=\"EDLOC7\";var deviceid=\"P7\";var sys_ver=\"29.724.518.3\";")));
  ASSERT_TRUE(doorbell && *doorbell);
  EXPECT_EQ((*doorbell)->model, "ZLM7");
  EXPECT_EQ((*doorbell)->localDevice(), true);
  EXPECT_EQ((*doorbell)->connectType, 63);
  // This record has no deviceid, and an entry is made all the same.
  const auto camera = run(local._addLocalDevice(DeviceBloc::getMap("var realdeviceid=\"EDLOC8\";var sys_ver=\"48.1\";")));
  ASSERT_TRUE(camera && *camera);
  EXPECT_EQ((*camera)->model, "QRT3");

  // The factory or a blank password uploads nothing.
  for (const std::string& password : {std::string("730592"), std::string("  ")}) {
    (*camera)->setPassword(password);
    // A false answer here means "not uploaded", and the empty request list after the loop shows
    // that the check comes before any traffic.
    EXPECT_EQ(run(local._uploadLocalDevice(*camera)), false);
  }
  EXPECT_TRUE(requestsTo("/device/v2/add").empty());
  (*camera)->setPassword("real-pw-8");
  EXPECT_EQ(run(local._uploadLocalDevice(*camera)), true);
  ASSERT_EQ(requestsTo("/device/v2/add").size(), 1u);
  EXPECT_EQ(requestsTo("/device/v2/add")[0]["body"]["did"], "EDLOC8");
}

TEST_F(DeviceEditTest, APasswordChangedOnTheDeviceReachesTheCloud) {
  ASSERT_TRUE(addEntry("EDOWN2", "old-pw"));
  auto& listeners = DeviceProvider::deviceBloc().sessionListeners();
  // The list refresh fails: the change stays pending, encrypted.
  ASSERT_TRUE(cloud().setStatus("/device/v2/show", 500, {{"code", 500}}));
  // The cloud is told the new password, but the list that would confirm it cannot be read. The
  // pending value therefore stays in the store.
  ASSERT_TRUE(runVoid(listeners.passwordChanged("EDOWN2", "new-pw")));
  EXPECT_TRUE(cloud().setStatus("/device/v2/show", 0, nullptr));
  const auto pending = devices().getPassword("EDOWN2");
  ASSERT_TRUE(pending.has_value());
  EXPECT_NE(*pending, "new-pw");
  // The pending text is decrypted with the signed-in user's id, so it can be read back only for
  // that account. The cloud receives the very same encrypted text as securityPwd.
  const auto plain = run(device::DeviceConfig::getInstance().decrypt(std::to_string(kOwner), *pending));
  ASSERT_TRUE(plain && plain->ok());
  EXPECT_EQ(**plain->value, "new-pw");
  ASSERT_EQ(requestsTo("/device/v2/update").size(), 1u);
  EXPECT_EQ(requestsTo("/device/v2/update")[0]["body"]["info"]["securityPwd"], *pending);

  ASSERT_TRUE(runVoid(listeners.passwordChanged("EDOWN2", "new-pw")));
  // With the list readable again, the same call completes and removes the pending value. A value
  // still there would mean that the change is not confirmed.
  EXPECT_FALSE(devices().getPassword("EDOWN2").has_value());
  EXPECT_EQ(decodedAppLog().find("new-pw"), std::string::npos);
}

TEST_F(DeviceEditTest, PresetPicturesUploadAsJpegUnderTheCloudNumber) {
  const std::string source = path("preset.png").string();
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  ASSERT_TRUE(picture.save(QString::fromStdString(source), "PNG"));
  // The cloud counts presets from 1 and the caller from 0, so index 2 is sent as 3, and the same
  // number goes into the file name.
  EXPECT_EQ(run(provider_->requestPresetTokenUpload("EDOWN2", "2", source)), true);
  ASSERT_EQ(requestsTo("/D001/token").size(), 1u);
  EXPECT_EQ(requestsTo("/D001/token")[0]["body"]["index"], "3");
  const QString uploaded = QString::fromStdString(uploadFolder() + "/Preset_EDOWN2_3.jpg");
  QProcess file;
  // The file tool judges by content and not by the name, so it shows that the PNG was really
  // converted and not just renamed. The test needs that tool on the machine.
  file.start("file", {"-b", uploaded});
  ASSERT_TRUE(file.waitForFinished(5000));
  EXPECT_TRUE(file.readAllStandardOutput().startsWith("JPEG image data"));
  // The cloud's list of the device's pictures names the upload.
  const auto listed = run(provider_->requestPresetImage(Json("EDOWN2")));
  ASSERT_TRUE(listed && *listed);
  ASSERT_TRUE((*listed)->contains("Preset_EDOWN2_3"));
  EXPECT_TRUE((*listed)->at("Preset_EDOWN2_3").get<std::string>().ends_with("/objects/Preset_EDOWN2_3.jpg"));

  // An index that is not a number is treated like 0 and sent as 1; the upload still succeeds.
  EXPECT_EQ(run(provider_->requestPresetTokenUpload("EDOWN2", "x", source)), true);
  EXPECT_EQ(requestsTo("/D001/token").back()["body"]["index"], "1");
  // The device id becomes part of the picture's name, so an id with path parts is refused.
  EXPECT_EQ(run(provider_->requestPresetTokenUpload("../EDOWN2", "1", source)), false);
}

TEST_F(DeviceEditTest, TheLanAddressComesFromTheSearch) {
  std::vector<std::string> addresses;
  // The call can return before an address is known; addresses arrive through the callback, hence
  // the wait afterwards.
  ASSERT_TRUE(runVoid(provider_->getAddress2([&](std::string address) { addresses.push_back(address); }, "ELAN01")));
  EXPECT_TRUE(waitFor([&] { return !addresses.empty(); }, 5000));
  ASSERT_FALSE(addresses.empty());
  EXPECT_EQ(addresses.front(), "127.0.0.1");
  // The callback holds a reference to the local vector, so the search has to stop before this
  // function returns.
  provider_->smallState().stopAddressSearch();
}

TEST_F(DeviceEditTest, PetHooks) {
  PetProvider pets;
  const ModelPtr feeder = listModel(addEntry("EDPET1", "pw"));
  const ModelPtr plain = listModel(addEntry("EDPET2", "pw"));
  // Only the first device is marked as a feeder, and the hook answers true for it alone. The
  // second shows that being listed is not enough.
  feeder->isPetFeederDevice.set(true);
  EXPECT_EQ(run(pets.onFeederDeviceDelete("EDPET1")), true);
  EXPECT_EQ(run(pets.onFeederDeviceDelete("EDPET2")), false);

  // The files of a device lie under the documents root in a folder per user and then per device.
  // The whole device folder goes, including what is in it.
  const auto folder = device::BasisDevice::documentsRoot() / std::to_string(kOwner) / "EDPET1";
  std::filesystem::create_directories(folder / "events");
  ASSERT_TRUE(runVoid(pets.deleteDevicePetEventsFile("EDPET1")));
  EXPECT_FALSE(std::filesystem::exists(folder));
  // Seen from the user's folder, the id "../keep" would lead to this folder beside it. It must
  // survive, so the id may not climb out of the user's own folder.
  const auto outside = device::BasisDevice::documentsRoot() / "keep";
  std::filesystem::create_directories(outside);
  ASSERT_TRUE(runVoid(pets.deleteDevicePetEventsFile("../keep")));
  EXPECT_TRUE(std::filesystem::exists(outside));
}

}  // namespace
}  // namespace model::testing
