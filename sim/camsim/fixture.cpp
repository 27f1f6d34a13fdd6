/*
 * Builds the simulated devices from a JSON document and stops with an exception at the first bad
 * entry. loadFixture reads the listed devices and their channels, then fills in generated
 * channels, then places waiting cameras, and last gives every device the shared durations; the
 * order matters, since each step takes only channels the earlier ones left free. Each device
 * passes through readConfig for its values and addUnique for its id. Channel cameras are held by
 * their NVR and in byId but not in devices.
 */
#include "fixture.h"

#include <fstream>
#include <stdexcept>

#include "nvr/nvr_state.h"
#include "nvr_command.h"
#include "p2p/p2p_types.h"

namespace camsim {
namespace {

using json = nlohmann::ordered_json;

struct WakeName {
  const char* name;
  int state;
};
constexpr WakeName kWakeNames[] = {{"offline", P2P_WAKE_OFFLINE},     {"sleep", P2P_WAKE_SLEEP},
                                   {"online", P2P_WAKE_ONLINE},       {"deepsleep", P2P_WAKE_DEEPSLEEP},
                                   {"poweroff", P2P_WAKE_POWEROFF}};

[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw std::runtime_error("fixture: " + where + ": " + what);
}

// A missing key gives the fallback, while a present key of the wrong type is an error. An entry
// that is not an object contains no key, so it gives the fallback too and is left for readConfig
// to reject.
template <typename T>
T member(const json& entry, const char* key, T fallback, const std::string& where) {
  if (!entry.contains(key)) return fallback;
  try {
    return entry.at(key).get<T>();
  } catch (const json::exception&) {
    fail(where, std::string("\"") + key + "\" has the wrong type");
  }
}

nlohmann::ordered_json objectMember(const json& entry, const char* key, const std::string& where) {
  if (!entry.contains(key)) return nlohmann::ordered_json::object();
  if (!entry.at(key).is_object()) fail(where, std::string("\"") + key + "\" must be an object");
  return entry.at(key);
}

// fallbackId is empty for a top-level device, which makes its "id" compulsory. A camera gets one
// from its NVR and channel, such as "NVR1_3" for channel 3 of "NVR1". An explicit empty "id" fails
// in both cases.
DeviceConfig readConfig(const json& entry, const std::string& fallbackId, const std::string& where) {
  if (!entry.is_object()) fail(where, "a device must be an object");
  DeviceConfig c;
  c.id = member<std::string>(entry, "id", fallbackId, where);
  if (c.id.empty()) fail(where, "\"id\" is missing");
  const auto kind = member<std::string>(entry, "kind", "camera", where);
  if (kind == "camera") c.kind = DeviceKind::Camera;
  else if (kind == "battery") c.kind = DeviceKind::Battery;
  else if (kind == "nvr") c.kind = DeviceKind::Nvr;
  else fail(where, "unknown kind \"" + kind + "\"");
  c.password = member<std::string>(entry, "password", "", where);
  c.maxUsers = member<int>(entry, "max_users", 4, where);
  // Set only when given, so that without the key the field keeps its DeviceConfig default.
  if (entry.contains("current_users")) c.currentUsers = member<int>(entry, "current_users", 0, where);
  c.factoryPassword = member<bool>(entry, "factory_password", false, where);
  c.loginResult = member<std::string>(entry, "login_result", "", where);
  c.vuid = member<std::string>(entry, "vuid", "", where);
  const auto encoding = member<std::string>(entry, "encoding", "utf-8", where);
  if (encoding != "utf-8" && encoding != "gbk") fail(where, "encoding must be \"utf-8\" or \"gbk\"");
  c.gbk = encoding == "gbk";
  c.fragmentSize = member<std::size_t>(entry, "fragment_size", 1024, where);
  // The dispatcher cuts long replies into pieces of this size, and a payload cannot be cut into
  // pieces of 0 bytes.
  if (c.fragmentSize == 0) fail(where, "\"fragment_size\" must be above 0");
  const auto wake = member<std::string>(entry, "wake_state", "online", where);
  c.wakeState = wakeStateFromName(wake);
  if (c.wakeState < 0) fail(where, "unknown wake_state \"" + wake + "\"");
  c.maxSessions = member<int>(entry, "max_sessions", 4, where);
  c.connectDelayMs = member<int>(entry, "connect_delay_ms", 0, where);
  c.refuse = member<bool>(entry, "refuse", false, where);
  c.awaitingBinding = member<bool>(entry, "awaiting_binding", false, where);
  c.bindingReport = member<std::string>(entry, "binding_report", "", where);
  c.lastContact = member<int64_t>(entry, "last_contact", 0, where);
  c.status = objectMember(entry, "status", where);
  c.params = objectMember(entry, "params", where);
  if (entry.contains("families") && !entry.at("families").is_object()) fail(where, "\"families\" must be an object");
  c.families = entry.value("families", json::object());
  if (entry.contains("nvr_replies") && !entry.at("nvr_replies").is_object())
    fail(where, "\"nvr_replies\" must be an object");
  c.nvrReplies = entry.value("nvr_replies", json::object());
  // Only the type of "heart" is checked here. The value gets no field of its own and stays
  // available in raw.
  if (entry.contains("heart") && !entry.at("heart").is_object()) fail(where, "\"heart\" must be an object");
  // The later steps read "channel_count" and "waiting_cameras" from this copy.
  c.raw = entry;
  return c;
}

void addUnique(Fixture& fixture, const std::shared_ptr<Device>& device, const std::string& where) {
  // emplace leaves an existing entry alone and reports false. Cameras share the id space with
  // top-level devices, so a device named "NVR1_0" clashes with the default id of channel 0 of
  // "NVR1".
  if (!fixture.byId.emplace(device->id(), device).second) fail(where, "device id \"" + device->id() + "\" twice");
}

// An NVR's "channel_count": channel cameras 0 .. count-1 besides the listed ones,
// each an online camera named "channel N".
void addGeneratedChannels(Fixture& fixture) {
  for (const auto& device : fixture.devices) {
    const auto& entry = device->config().raw;
    if (!device->isNvr() || !entry.contains("channel_count")) continue;
    const std::string where = "device \"" + device->id() + "\"";
    const int count = member<int>(entry, "channel_count", 0, where);
    if (count < 0 || count > kMaxNvrChannel + 1) fail(where, "\"channel_count\" must be 0 to 256");
    for (int chn = 0; chn < count; ++chn) {
      // Listed channels keep their own configuration: a count of 4 with channel 2 listed creates
      // 0, 1 and 3. The count is thus the end of the range, not the number of cameras added.
      if (device->channel(chn)) continue;
      json channelEntry = {{"status", {{"alias", "channel " + std::to_string(chn)}}}};
      auto camera = std::make_shared<Device>(readConfig(channelEntry, device->id() + "_" + std::to_string(chn), where));
      addUnique(fixture, camera, where);
      device->addChannel(chn, camera);
    }
  }
}

// An NVR's "waiting_cameras": cameras switched on near it that its automatic adding
// takes in, each placed at load in the lowest channel nothing else holds and kept out
// of the NVR's replies until it joins.
void addWaitingCameras(Fixture& fixture) {
  for (const auto& device : fixture.devices) {
    const auto& entry = device->config().raw;
    if (!entry.contains("waiting_cameras")) continue;
    const std::string where = "device \"" + device->id() + "\"";
    if (!device->isNvr()) fail(where, "only an nvr has \"waiting_cameras\"");
    if (!entry.at("waiting_cameras").is_array()) fail(where, "\"waiting_cameras\" must be an array");
    // Carried over from one camera to the next. It is not advanced after placing one, because the
    // channel is then taken and the loop steps past it: with 0, 1 and 3 in use, two cameras go to
    // 2 and 4.
    int chn = 0;
    for (const auto& cameraEntry : entry.at("waiting_cameras")) {
      while (chn <= kMaxNvrChannel && device->channel(chn)) ++chn;
      if (chn > kMaxNvrChannel) fail(where, "no free channel for a waiting camera");
      auto camera = std::make_shared<Device>(readConfig(cameraEntry, device->id() + "_" + std::to_string(chn), where));
      // While this value is "1" the dispatcher drops commands the NVR would relay to the camera.
      camera->setValue(nvr::kWaitingValue, "1");
      addUnique(fixture, camera, where);
      device->addChannel(chn, camera);
    }
  }
}

}  // namespace

int wakeStateFromName(const std::string& name) {
  for (const auto& w : kWakeNames)
    if (name == w.name) return w.state;
  return -1;
}

std::shared_ptr<Device> Fixture::find(const std::string& id) const {
  const auto it = byId.find(id);
  return it == byId.end() ? nullptr : it->second;
}

Fixture loadFixture(const json& document) {
  if (!document.is_object() || !document.contains("devices") || !document.at("devices").is_array())
    fail("top level", "needs a \"devices\" array");
  Fixture fixture;
  int index = 0;
  for (const auto& entry : document.at("devices")) {
    const std::string where = "devices[" + std::to_string(index++) + "]";
    auto device = std::make_shared<Device>(readConfig(entry, "", where));
    addUnique(fixture, device, where);
    fixture.devices.push_back(device);
    if (!entry.contains("channels")) continue;
    if (!device->isNvr()) fail(where, "only an nvr has \"channels\"");
    if (!entry.at("channels").is_array()) fail(where, "\"channels\" must be an array");
    int position = 0;
    for (const auto& channelEntry : entry.at("channels")) {
      const std::string channelWhere = where + ".channels[" + std::to_string(position) + "]";
      // The default is the place in the array, counting entries that name a channel: three entries
      // of which only the second has "chn", set to 5, get channels 0, 5 and 2.
      const int chn = member<int>(channelEntry, "chn", position, channelWhere);
      ++position;
      if (chn < 0 || chn > kMaxNvrChannel)
        fail(channelWhere, "\"chn\" must be 0 to " + std::to_string(kMaxNvrChannel));
      if (device->channel(chn)) fail(channelWhere, "channel " + std::to_string(chn) + " twice");
      auto camera =
          std::make_shared<Device>(readConfig(channelEntry, device->id() + "_" + std::to_string(chn), channelWhere));
      addUnique(fixture, camera, channelWhere);
      device->addChannel(chn, camera);
    }
  }
  // Has to come before the waiting cameras. With a "channel_count" of 4 and none listed, a waiting
  // camera goes to channel 4; in the other order it would take channel 0 and only 1 to 3 would be
  // generated.
  addGeneratedChannels(fixture);
  addWaitingCameras(fixture);
  if (document.contains("durations")) {
    std::vector<std::string> problems;
    fixture.durations->read(document.at("durations"), &problems, true);
    // Only the first problem is reported, as elsewhere in the loading.
    if (!problems.empty()) fail("top level", problems.front());
  }
  // Goes through byId rather than devices so that channel cameras are reached too, and runs once
  // all of them exist. They all share one durations object.
  for (const auto& [id, device] : fixture.byId) device->setDurations(fixture.durations);
  return fixture;
}

Fixture loadFixtureFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("fixture: cannot open " + path.string());
  json document;
  try {
    document = json::parse(in);
  } catch (const json::exception& e) {
    throw std::runtime_error("fixture: " + path.string() + " is not JSON: " + e.what());
  }
  // Outside the try block, so errors about the fixture's content keep their own message and are
  // not reported as bad JSON.
  return loadFixture(document);
}

}  // namespace camsim
