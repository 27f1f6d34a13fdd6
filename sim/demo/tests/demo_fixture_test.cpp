// The demo's two fixtures must agree: the cloud lists the devices camsim serves, with the
// passwords camsim checks, under the client-id group the backend gives camsim's address,
// the battery camera the wake-up servers know is the one linked to their node, and the
// mains cameras connect without them. Two cameras answer only the LAN search: one bound
// to nobody, one held by another account.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "model/providers/video/cloud_day_readers.h"

namespace {

nlohmann::json load(const std::string& name) {
  std::ifstream in(std::string(DEMO_FIXTURES_DIR) + "/" + name);
  return nlohmann::json::parse(in, nullptr, false);
}

// camsim's entry of one camera (null when the fixture has none).
nlohmann::json camsimCamera(const std::string& id) {
  const nlohmann::json cameras = load("demo-camsim.json");
  for (const auto& device : cameras["devices"])
    if (device["id"] == id) return device;
  return nullptr;
}

TEST(DemoFixtureTest, CloudAndCamerasAgreeOnDevicesPasswordsGroupAndWakeUp) {
  const nlohmann::json cloud = load("demo-cloud.json");
  const nlohmann::json cameras = load("demo-camsim.json");
  ASSERT_TRUE(cloud.is_object() && cameras.is_object());

  std::map<std::string, nlohmann::json> served;
  for (const auto& device : cameras["devices"]) served[device["id"].get<std::string>()] = device;
  ASSERT_EQ(cloud["devices"].size(), served.size());
  const auto owner = cloud["accounts"][0]["userid"];
  std::set<std::string> notOnTheAccount;
  for (const auto& device : cloud["devices"]) {
    const std::string did = device["did"];
    SCOPED_TRACE(did);
    ASSERT_TRUE(served.count(did));
    EXPECT_EQ(did.substr(0, 4), "DEMO");  // the group of the backend's init-string table
    // Every camera answers the LAN search: the fleet is listed as added.
    EXPECT_TRUE(served[did].contains("lan"));
    if (device["owner"] != owner) {
      // Found only by the search: its public record names its holder, or nobody.
      notOnTheAccount.insert(did);
      EXPECT_EQ(device["public"]["admin"], device["owner"] == 0 ? "" : device["owner"].dump());
      EXPECT_FALSE(device.contains("passwords"));
      continue;
    }
    EXPECT_EQ(device["passwords"]["securityPwd"]["plain"], served[did]["password"]);
    EXPECT_EQ(device["record"]["type"] == "NVR", served[did]["kind"] == "nvr");
  }

  // The wake-up servers know the battery camera (asleep) and the two cameras found only by
  // the search. A mains camera of the account has no wake-up node: its record asks for an
  // automatic connect, so the list connects it at once, and no wake-up state ever marks it
  // as a battery camera.
  std::set<std::string> sleeping, online;
  for (const auto& entry : cloud["wakeup"]["devices"])
    (entry["status"] == "sleep" ? sleeping : online).insert(entry["did"].get<std::string>());
  // A camera bound to nobody has no record: value(), since a const json's operator[] of a
  // key it lacks reads past its object.
  std::map<std::string, nlohmann::json> records;
  for (const auto& device : cloud["devices"])
    records[device["did"].get<std::string>()] = device.value("record", nlohmann::json::object());
  for (const auto& [id, device] : served) {
    const bool battery = device["kind"] == "battery";
    const bool searchOnly = notOnTheAccount.count(id) == 1;
    EXPECT_EQ(battery, sleeping.count(id) == 1) << id;
    EXPECT_EQ(device["kind"] == "camera" && searchOnly, online.count(id) == 1) << id;
    if (battery) {
      EXPECT_EQ(device["wake_node"], "@WAKE_NODE@") << id;
    }
    if (device["kind"] == "camera" && !searchOnly) {
      EXPECT_EQ(records[id]["info"].value("autoWakeup", false), true) << id;
      EXPECT_EQ(device["status"].value("support_low_power", -1), 0) << id;
    }
  }
  ASSERT_EQ(served["DEMO-000105-NVR"]["channels"].size(), 8u);
  // Patio is bound to nobody, Shop to the second account.
  EXPECT_EQ(notOnTheAccount, (std::set<std::string>{"DEMO-000106-PATIO", "DEMO-000107-SHOP"}));
  EXPECT_EQ(cloud["accounts"][1]["userid"], 300002);
}

// Front door shows the whole detection tab: a mains motion camera with AI detection,
// human detection, a siren, both lights, a trigger interval and three motion plans,
// 08:00-20:00 on every day among them.
TEST(DemoFixtureTest, FrontDoorOffersTheWholeDetectionTab) {
  const nlohmann::json front = camsimCamera("DEMO-000101-FRONT");
  ASSERT_TRUE(front.is_object());
  const nlohmann::json& status = front["status"];
  EXPECT_EQ(status["support_low_power"], 0);  // AI detection is only offered off battery
  EXPECT_EQ(status["support_humanDetect"], "1");
  EXPECT_GT(std::stoi(status["support_PeopleDetection"].get<std::string>()), 0);
  const int hardware = std::stoi(status["hardwareTestFunc"].get<std::string>());
  EXPECT_EQ(hardware & 2, 0);  // a motion alarm, not a PIR one
  EXPECT_EQ(hardware & (8 | 4 | 512), 8 | 4 | 512);  // siren, white light, red-blue lights
  EXPECT_TRUE(front["params"].contains("trigger_interval"));
  nlohmann::json motionPlans;
  for (const auto& plan : front["families"]["trans_cmd_string.cgi"]["plans"])
    if (plan["type"] == 2) motionPlans = plan["values"]["motion_push_plan"];
  ASSERT_EQ(motionPlans.size(), 3u);
  // A plan word: start minute in bits 0-11, end minute in bits 12-23, Sunday to Saturday
  // in bits 24-30.
  const int64_t daytimeEveryDay = 480 | (int64_t{1200} << 12) | (int64_t{0x7f} << 24);
  EXPECT_NE(std::find(motionPlans.begin(), motionPlans.end(), daytimeEveryDay), motionPlans.end());
}

// The battery camera's alarm comes from its PIR sensor (the tab's list for cameras
// without AI detection), armed, with a detection distance and people detection.
TEST(DemoFixtureTest, TheBatteryCameraIsAPirCameraWithDistanceAndPeopleDetection) {
  const nlohmann::json garage = camsimCamera("DEMO-000103-GARAGE");
  ASSERT_TRUE(garage.is_object());
  const nlohmann::json& status = garage["status"];
  EXPECT_EQ(status["support_low_power"], 1);  // so no AI detection
  EXPECT_EQ(std::stoi(status["hardwareTestFunc"].get<std::string>()) & 2, 2);
  EXPECT_EQ(status["support_Pir_Distance_Adjust"], "1");
  EXPECT_GT(status["support_PeopleDetection"].get<int>(), 0);
  EXPECT_NE(std::stoi(garage["params"]["humanDetection"].get<std::string>()), 0);  // the PIR level: armed
  EXPECT_TRUE(garage["params"].contains("DistanceAdjust"));
  // No trigger interval, so the frequency is chosen by detection level; 15 s clips.
  EXPECT_EQ(garage["families"]["trans_cmd_string.cgi"]["noTriggerInterval"], true);
  EXPECT_EQ(garage["params"]["CloudVideoDuration"], "15");
}

// The password page is refused to an account with a phone or an e-mail: one demo
// account has a name only.
TEST(DemoFixtureTest, OneAccountIsKnownByItsNameOnly) {
  const nlohmann::json cloud = load("demo-cloud.json");
  std::vector<std::string> named;
  for (const auto& account : cloud["accounts"])
    if (account.value("email", "").empty() && account.value("phone", "").empty() && !account.value("name", "").empty())
      named.push_back(account["name"]);
  EXPECT_EQ(named, std::vector<std::string>{"keeper01"});
}

// The cloud playback tab's demo: Front door's days (today and the two before) hold whole
// groups (start, end, duration, segments within them, one with an event mark) whose
// every key is a recording cloudsim serves; the doorbell's ring message has its clip and
// its picture among the cloud's files and recordings; one message carries a picture only.
// The client's day reader takes each day.
TEST(DemoFixtureTest, EveryCloudRecordingKeyHasItsRecording) {
  const nlohmann::json cloud = load("demo-cloud.json");
  ASSERT_TRUE(cloud.is_object());
  const nlohmann::json& recordings = cloud["recordings"];
  std::map<std::string, nlohmann::json> devices;
  for (const auto& device : cloud["devices"]) devices[device["did"].get<std::string>()] = device;

  // A device's days: segments that follow each other, each a made `.kq` of its length;
  // the client's own day reader takes every day whole (a group without "end" fails it).
  int marked = 0;
  const auto checkDays = [&](const nlohmann::json& days) {
    for (const auto& day : days) {
      for (const auto& group : day["groups"]) {
        const int start = group["start"], end = group["end"];
        EXPECT_LT(start, end);
        EXPECT_EQ(group["duration"], end - start);
        ASSERT_FALSE(group["original"].empty());
        int at = start;
        for (const auto& segment : group["original"]) {
          const std::string key = segment["key"];
          SCOPED_TRACE(key);
          EXPECT_EQ(segment["start_index"], at);
          at = segment["end_index"];
          if (segment.contains("eventMark")) ++marked;
          ASSERT_TRUE(recordings.contains(key));
          const nlohmann::json& make = recordings[key]["make"];
          EXPECT_EQ(make["kind"], "kq");
          EXPECT_EQ(make["seconds"].get<int>(), segment["end_index"].get<int>() - segment["start_index"].get<int>());
        }
        EXPECT_EQ(at, end);
      }
      const auto read = model::cloud_day::readD004Day(model::cloud_day::Json::parse(day["groups"].dump()));
      ASSERT_TRUE(read.ok()) << read.errorMessage;
      ASSERT_EQ(read.value->size(), day["groups"].size());
      for (size_t g = 0; g < read.value->size(); ++g) {
        EXPECT_EQ((*read.value)[g].end, day["groups"][g]["end"].get<int64_t>());
        EXPECT_EQ((*read.value)[g].original.size(), day["groups"][g]["original"].size());
      }
    }
  };
  std::set<std::string> withDays;
  for (const auto& [id, device] : devices) {
    if (!device.value("cloud", nlohmann::json::object()).contains("relativeDays")) continue;
    SCOPED_TRACE(id);
    withDays.insert(id);
    checkDays(device["cloud"]["relativeDays"]);
  }
  // The front door has today, yesterday and the day before, one segment with an event
  // mark; the garden camera plays beside it yesterday.
  EXPECT_EQ(withDays, (std::set<std::string>{"DEMO-000101-FRONT", "DEMO-000102-GARDEN"}));
  std::set<int> daysAgo;
  for (const auto& day : devices["DEMO-000101-FRONT"]["cloud"]["relativeDays"]) daysAgo.insert(day["days_ago"].get<int>());
  EXPECT_EQ(daysAgo, (std::set<int>{0, 1, 2}));
  EXPECT_EQ(marked, 1);

  const nlohmann::json& bell = devices["DEMO-000104-BELL"]["cloud"];
  const nlohmann::json& ring = bell["messages"][0]["record"];
  ASSERT_TRUE(ring.contains("d009_id"));
  const nlohmann::json& clip = bell["alarmFiles"][ring["d009_id"].get<std::string>()];
  std::set<std::string> kinds;
  const std::string host = "{host}";
  for (const auto& file : clip) {
    const std::string address = file["file_name"];
    kinds.insert(file["file_Type"]);
    ASSERT_TRUE(address.starts_with(host + "/recordings/") || address.starts_with(host + "/files/")) << address;
    const bool recording = address.starts_with(host + "/recordings/");
    const std::string name = address.substr(address.rfind('/') + 1);
    EXPECT_TRUE(recording ? recordings.contains(name) : cloud["files"].contains(name)) << address;
  }
  EXPECT_EQ(kinds, (std::set<std::string>{"video", "image"}));

  int pictureOnly = 0;
  for (const auto& [id, device] : devices)
    for (const auto& message : device.value("cloud", nlohmann::json::object()).value("messages", nlohmann::json::array()))
      if (message["record"].contains("cover") && !message["record"].contains("d009_id") &&
          !message["record"].contains("fileid"))
        ++pictureOnly;
  EXPECT_GE(pictureOnly, 1);
}

// The device-recording tab's demo: Front door's and the garden camera's card files and
// those of the recorder's first four channels last a few minutes (so a recording is a
// bar one can click) on the demo's three days (two days ago to today); Front door seeks
// by its card's time line, the garden camera plays whole files.
TEST(DemoFixtureTest, TheCardsHoldMinutesLongRecordingsOnTheDemosDays) {
  constexpr int kFramesPerSecond = 15;
  const auto checkCard = [&](const nlohmann::json& card, const std::string& firstDay, int daysFromFirst) {
    const nlohmann::json& generate = card["generate"];
    ASSERT_TRUE(generate.is_object());
    EXPECT_EQ(generate["first_day"], firstDay);
    EXPECT_GE(generate["days"].get<int>(), daysFromFirst);
    EXPECT_GE(generate["files_per_day"].get<int>(), 1);
    const int seconds = generate["frames"].get<int>() / kFramesPerSecond;
    EXPECT_GE(seconds, 60);
    EXPECT_LE(seconds, generate["spacing_s"].get<int>()) << "files follow each other without overlapping";
  };
  const nlohmann::json front = camsimCamera("DEMO-000101-FRONT");
  const nlohmann::json garden = camsimCamera("DEMO-000102-GARDEN");
  ASSERT_TRUE(front.is_object() && garden.is_object());
  EXPECT_EQ(front["status"]["support_time_line"], 1);
  EXPECT_LE(garden["status"].value("support_time_line", 0), 0);
  {
    SCOPED_TRACE("Front door");
    checkCard(front["card"], "@FIRST_DAY@", 3);
  }
  {
    SCOPED_TRACE("Garden pan-tilt");
    checkCard(garden["card"], "@FIRST_DAY@", 3);
  }
  const nlohmann::json nvr = camsimCamera("DEMO-000105-NVR");
  ASSERT_TRUE(nvr.is_object());
  for (int channel = 0; channel < 4; ++channel) {
    SCOPED_TRACE("channel " + std::to_string(channel));
    const nlohmann::json& entry = nvr["channels"][static_cast<size_t>(channel)];
    EXPECT_EQ(entry["chn"], channel);
    // The NVR's first day is 40 days back: 41 days reach today.
    checkCard(entry["card"], "@NVR_FIRST_DAY@", 41);
  }
}

// The 4G camera with two SIM cards, whose network section offers the SIM switch: its 4G
// module, both slots filled (operators of the switch dialog's rows), SIM 1 in use.
TEST(DemoFixtureTest, TheBarnCameraIsA4GCameraWithTwoSimCards) {
  const nlohmann::json barn = camsimCamera("DEMO-000108-BARN");
  ASSERT_TRUE(barn.is_object());
  EXPECT_EQ(barn["status"]["support_4G_module"], "1");
  const nlohmann::json& params = barn["params"];
  EXPECT_EQ(params["double_sim_switch"], "1");
  EXPECT_EQ(params["current_sim"], "1");
  EXPECT_EQ(params["auto"], "0");
  EXPECT_NE(params["sim1_operator"], "0");
  EXPECT_NE(params["sim2_operator"], "0");
  const nlohmann::json cloud = load("demo-cloud.json");
  bool listed = false;
  for (const auto& device : cloud["devices"])
    if (device["did"] == "DEMO-000108-BARN") {
      listed = true;
      EXPECT_EQ(device["owner"], cloud["accounts"][0]["userid"]);
      EXPECT_EQ(device["record"]["mode"], "4G");
    }
  EXPECT_TRUE(listed);
}

}  // namespace
