// The recording indexes against cloudsim: a fixture written when the suite starts, with
// times relative to the local day two days back (`day()`): a 4-channel unified-cloud
// device whose channel-1 recordings start 1999 and 2000 ms after channel 0's, segment
// files made with FFmpeg and served by cloudsim, a device added on that day, a D004
// device (groups, summary values 0, "0", "3", "x"), one with an empty D004 summary, one
// without cloud storage, a battery device and AOV devices. The owner is signed in.
#pragma once

#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cloudsim_fixture.h"
#include "device/scoped_device_state.h"
#include "model/records/message_model.h"
#include "model/view_model/device_info.h"
#include "store_fixture.h"

namespace model::testing {

inline constexpr int64_t kVideoOwner = 100001;
inline constexpr const char* kVideoOwnerKey = "ak-owner-7f3c9e21b4";
inline constexpr const char* kUcsDevice = "VID-UCS-01";
inline constexpr const char* kVisibleDevice = "VID-VIS-02";
inline constexpr const char* kD004Device = "VID-D004-03";
inline constexpr const char* kEmptySummaryDevice = "VID-EMPTY-04";
inline constexpr const char* kNoCloudDevice = "VID-NOCLOUD-05";
inline constexpr const char* kBatteryDevice = "VID-BK-06";
inline constexpr const char* kAovDevice = "VID-AOV-07";
inline constexpr const char* kD004Key = "lk-vid-03-secret";

class VideoCloudTest : public stores::testing::StoreTest {
 public:
  // The local day the fixture's recordings lie on (two days before the suite started).
  static QDate day();
  // Milliseconds since the epoch of a local time on day().
  static int64_t at(int hour, int minute, int second, int ms = 0);

 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  static testsupport::CloudsimFixture& sim() { return *sim_; }
  std::shared_ptr<DeviceInfo> addDevice(const std::string& id, std::optional<QDateTime> added = std::nullopt);
  std::vector<nlohmann::json> requestsSinceStart(const std::string& path) const;
  template <typename T>
  std::optional<T> run(QCoro::Task<T>&& task);
  bool runVoid(QCoro::Task<void>&& task);

  QTemporaryDir cache_;
  std::optional<testsupport::ScopedDocumentsRoot> documents_;
  testsupport::ScopedSessionTable sessionTable_;
  DeviceInfo::WakeUpLookup savedLookup_;

  static testsupport::CloudsimFixture* sim_;
  static QTemporaryDir* files_;

 private:
  size_t requestsBefore_ = 0;
};

template <typename T>
std::optional<T> VideoCloudTest::run(QCoro::Task<T>&& task) {
  auto slot = std::make_shared<std::optional<T>>();
  std::move(task).then([slot](T value) { *slot = std::move(value); });
  const bool done = QTest::qWaitFor(
      [&] {
        clock_.advance(std::chrono::milliseconds(10));
        return slot->has_value();
      },
      20000);
  return done ? *slot : std::nullopt;
}

}  // namespace model::testing
