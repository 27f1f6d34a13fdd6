#include "message_world.h"

#include <QImage>

#include "await_task.h"

#include "cloud_environments.h"
#include "core/service_locator.h"
#include "model/providers/messages/message_manager.h"
#include "model/view_model/device_model.h"
#include "platform/user_manager.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"

namespace model::testing {

namespace message_world {

using Json = nlohmann::ordered_json;

Json device(const std::string& did, Json cloud) {
  return Json{
      {"did", did}, {"owner", kOwner}, {"record", {{"name", did}, {"type", "IPC"}}}, {"cloud", std::move(cloud)}};
}

Json at(double hoursAgo, Json record) { return Json{{"hours_ago", hoursAgo}, {"record", std::move(record)}}; }
Json onDay(int daysAgo, const char* time, Json record) {
  return Json{{"days_ago", daysAgo}, {"time", time}, {"record", std::move(record)}};
}

Json messageDevices() {
  Json devices = Json::array();
  devices.push_back(device(
      "MSG-CAM-01",
      {{"alarmFiles",
        {{"d9-empty", Json::array()}, {"d9-full", Json::array({{{"file_name", "a.mp4"}, {"file_Type", "video"}}})}}},
       {"messages",
        Json::array(
            {at(1, {{"uid", "MSG-CAM-01"}, {"type", "IPC"}, {"dz", "18"}, {"cover", "{host}/files/cover-1.jpg"}}),
             at(1.5, {{"uid", "MSG-CAM-01"}, {"dz", "100"}, {"d009_id", "d9-empty"}}),
             at(1.6, {{"uid", "MSG-CAM-01"}, {"dz", "100"}, {"d009_id", "d9-full"}}),
             at(71, {{"uid", "MSG-CAM-01"}, {"dz", "18"}, {"fileid", "f-71"}}),
             at(72, {{"uid", "MSG-CAM-01"}, {"dz", "18"}, {"fileid", "f-72"}}),
             onDay(2, "10:00:00", {{"uid", "MSG-CAM-01"}, {"dz", "18"}, {"fileid", "f-past"}})})}}));
  devices.push_back(device(
      "MSG-DOOR-02",
      {{"messages",
        Json::array(
            {at(3, {{"uid", "MSG-DOOR-02"}, {"dz", "1"}, {"uniqueId", "ring-1"}, {"cover", "c"}}),
             at(2.9,
                {{"uid", "MSG-DOOR-02"}, {"dz", "1"}, {"uniqueId", "ring-1b"}, {"payload", {{"call_id", "ring-1"}}}}),
             at(2.8, {{"uid", "MSG-DOOR-02"}, {"action", "confirm"}, {"dz", "1"}, {"uniqueId", "ring-1"}}),
             at(0.2, {{"uid", "MSG-DOOR-02"}, {"action", "confirm"}, {"dz", "48"}, {"uniqueId", "call-48"}}),
             onDay(1, "12:00:00", {{"uid", "MSG-DOOR-02"}, {"dz", "48"}, {"uniqueId", "call-48"}})})}}));
  devices.push_back(
      device("MSG-NVR-03",
             {{"messages",
               Json::array({at(1, {{"uid", "MSG-NVR-03"}, {"type", "nvr"}, {"dz", "18"}, {"payload", R"({"ch":2})"}}),
                            at(1.1, {{"uid", "MSG-NVR-03"}, {"type", "nvr"}, {"dz", "18"}, {"payload", "{}"}})})}}));
  devices.push_back(device("bta-MSG-04", {{"messages", Json::array({at(1, {{"uid", "bta-MSG-04"}, {"dz", "18"}})})}}));
  devices.push_back(device("MSG-OFF-05", {{"messages", Json::array({at(1, {{"uid", "MSG-OFF-05"}, {"dz", "18"}})})}}));
  devices.push_back(
      device("MSG-SHORT-06", {{"messages", Json::array({at(1, {{"uid", "MSG-SHORT-06"}, {"dz", "18"}})})}}));
  devices.push_back(device(
      "MSG-AI-07", {{"ai", {{"aiResult", Json::array({{{"fileId", "f-ai-1"}, {"tag", Json::array({"人"})}}})}}},
                    {"messages", Json::array({at(1, {{"uid", "MSG-AI-07"}, {"dz", "18"}, {"fileid", "f-ai-1"}})})}}));
  devices.push_back(
      device("MSG-AI100-08",
             {{"ai",
               {{"recognize", Json::array({{{"FileID", "f-rec-1"},
                                            {"Summary", "有人出现"},
                                            {"StartTime", 5},
                                            {"EndTime", 9},
                                            {"tags", Json::array({"Human"})},
                                            {"aiType", "human"}}})}}},
              {"messages", Json::array({at(1, {{"uid", "MSG-AI100-08"}, {"dz", "18"}, {"d009_id", "f-rec-1"}})})}}));
  devices.push_back(device("MSG-RAV-09", {{"messages", Json::array({at(1, {{"v", "4.0"},
                                                                           {"did", "MSG-RAV-09"},
                                                                           {"PM_id", "10"},
                                                                           {"eventId", "137"},
                                                                           {"startTime", "100"},
                                                                           {"endTime", "130"}})})}}));
  devices.push_back(
      device("MSG-FAIL-10",
             {{"messageStatus", 500}, {"messages", Json::array({at(1, {{"uid", "MSG-FAIL-10"}, {"dz", "18"}})})}}));
  devices.push_back(device(
      "MSG-BAD-11", {{"messages", Json::array({at(1, {{"uid", "MSG-BAD-11"}, {"dz", "18"}, {"payload", 42}}),
                                               at(1.2, {{"uid", "MSG-BAD-11"}, {"dz", "18"}, {"fileid", "good"}})})}}));
  devices.push_back(device(
      "MSG-CLOUD-12",
      {{"licenseKey", "lk-msg-12"},
       {"relativeDays", Json::array({{{"days_ago", 2},
                                      {"groups", Json::array({{{"start", 3600}, {"original", Json::array()}},
                                                              {{"start", 50000}, {"original", Json::array()}}})}}})}}));
  return devices;
}

}  // namespace message_world

void MessageCloudTest::SetUpTestSuite() {
  files_ = new QTemporaryDir();
  QImage cover(kCoverWidth, kCoverHeight, QImage::Format_RGB32);
  cover.fill(Qt::darkYellow);
  (void)cover.save(files_->filePath("cover-1.jpg"), "JPG");
  testsupport::CloudsimFixture::Options options;
  options.fixture = testsupport::CloudsimFixture::defaultFixture();
  for (auto& device : message_world::messageDevices()) options.fixture["devices"].push_back(device);
  options.fixture["fileFolder"] = files_->path().toStdString();
  // Records an hour or three old stay on today whatever the hour the suite runs at.
  options.fixture["relativeAnchor"] = kAnchorTime;
  startSim(options);
}

void MessageCloudTest::TearDownTestSuite() { stopSim(); }

void MessageCloudTest::SetUp() {
  StoreTest::SetUp();
  setUpWorld(kOwner, kOwnerKey, QDateTime(QDate::currentDate(), QTime::fromString(kAnchorTime, "HH:mm:ss")));
  if (HasFatalFailure()) return;
  devices_ = std::make_shared<MessageDeviceProvider>();
  core::Locator::global().put<IDeviceProvider>(devices_);
  provider_ = std::make_shared<MessageProvider>();
  ASSERT_TRUE(testsupport::awaitTaskVoid(provider_->cleanMessage()));
  MessageProvider::doorbells() = DoorbellIndex{};
  MessageManager::getInstance().clean(std::to_string(kOwner));
}

void MessageCloudTest::TearDown() {
  (void)testsupport::awaitTaskVoid(provider_->cleanMessage());
  provider_.reset();
  MessageManager::getInstance().clean(std::to_string(kOwner));
  tearDownWorld();
}

std::shared_ptr<DeviceInfo> MessageCloudTest::addDevice(const std::string& id, const std::string& name,
                                                        const std::string& type, std::optional<QDateTime> added) {
  return addEntry(id, name, type, added.value_or(clock_.now().addDays(-4)), kOwner);
}

ModelPtr MessageCloudTest::addModel(const std::string& id) {
  auto model = std::make_shared<DeviceModel>(id, stores::DeviceManager::getInstance().getDeviceInfoAs<DeviceInfo>(id));
  devices_->models.push_back(model);
  return model;
}

}  // namespace model::testing
