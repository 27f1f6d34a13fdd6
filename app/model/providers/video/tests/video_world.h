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

#include "model/records/message_model.h"
#include "model/view_model/device_info.h"
#include "provider_cloud_test.h"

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
// A D004 camera whose recording of the day before day() runs ten minutes past midnight
// (23:50 to 00:10, its one segment ending at 00:05), and one group at 01:00 of day().
inline constexpr const char* kMidnightDevice = "VID-D004-08";

class VideoCloudTest : public ProviderCloudTest {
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

  std::shared_ptr<DeviceInfo> addDevice(const std::string& id, std::optional<QDateTime> added = std::nullopt);
};

}  // namespace model::testing
