// The message provider against cloudsim: a fixture of devices with alarm records of
// both formats relative to the simulator's start (doorbell calls with repeats and
// confirmations, NVR channels, dz "100" records with D009 files, AI answers, a device
// answering 500, one with a malformed record, covers that are real JPEG files), the
// owner signed in, the local device list, a recording device provider and a fresh
// preferences store per test.
#pragma once

#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "model/interface/i_device_provider.h"
#include "model_list_device_provider.h"
#include "model/providers/messages/message_provider.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "cloudsim_owner.h"
#include "provider_cloud_test.h"

namespace model::testing {

inline constexpr const char* kLogPath = "/deviceEventMsg/log/findByTimeZone";
inline constexpr const char* kSummaryPath = "/deviceEventMsg/summary/findByTimeZone/user";
// The time of day the suite's clock and cloudsim's relative records count from.
inline constexpr const char* kAnchorTime = "20:00:00";
inline constexpr int kCoverWidth = 64;
inline constexpr int kCoverHeight = 48;

using MessageDeviceProvider = ModelListDeviceProvider;

class MessageCloudTest : public ProviderCloudTest {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Adds a device to the local list (added two days before now unless given).
  std::shared_ptr<DeviceInfo> addDevice(const std::string& id, const std::string& name, const std::string& type = "IPC",
                                        std::optional<QDateTime> added = std::nullopt);
  // A model for the recording device provider.
  ModelPtr addModel(const std::string& id);
  QDateTime daysAgo(int days) const { return QDateTime(clock_.now().date().addDays(-days), QTime(12, 0)); }

  std::shared_ptr<MessageProvider> provider_;
  std::shared_ptr<MessageDeviceProvider> devices_;
};

}  // namespace model::testing
