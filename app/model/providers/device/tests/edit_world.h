// The device list's add, delete, NVR and access-point operations against cloudsim and
// camsim: both simulators per suite, a fresh preferences store per test with the owner
// signed in, the main API pointed at cloudsim (its plain-HTTP listener takes the
// cloud-file uploads), the P2P bridge, device-key and cloud-file plugins on an engine,
// the devices' init strings pointing at camsim, and a DeviceProvider.
#pragma once

#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "camsim_fixture.h"
#include "cloudsim_fixture.h"
#include "device/p2p_device/client_identity_settings.h"
#include "device/scoped_device_state.h"
#include "engine/engine.h"
#include "model/providers/device/add_device_rules.h"
#include "model/providers/device/device_provider.h"
#include "model/view_model/device_model.h"
#include "model/view_model/device_info.h"
#include "cloudsim_owner.h"
#include "store_fixture.h"

namespace model::testing {

inline constexpr int64_t kHolder = 200010;

class DeviceEditTest : public stores::testing::StoreTest {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  static testsupport::CloudsimFixture& cloud() { return *cloud_; }
  static testsupport::CamsimFixture& cam() { return *cam_; }
  // Where cloudsim keeps the cloud-file uploads.
  static std::string uploadFolder() { return uploadDir_->path().toStdString(); }
  // The requests to `path` since the test began, in order.
  std::vector<nlohmann::json> requestsTo(const std::string& path) const;
  std::vector<std::string> pathsSinceStart() const;
  // camsim's command entries of a device whose text holds `part`.
  std::vector<nlohmann::json> commandsWith(const std::string& device, const std::string& part) const;
  // A DeviceManager entry and its listed model.
  std::shared_ptr<DeviceInfo> addEntry(const std::string& id, const std::string& password, const std::string& type = "0",
                                       const std::string& owner = std::to_string(kOwner));
  ModelPtr listModel(const std::shared_ptr<DeviceInfo>& entry);
  // The decoded app log of the suite.
  static std::string decodedAppLog();

  // Runs the event loop until the task ends, the fake clock following along.
  template <typename T>
  std::optional<T> run(QCoro::Task<T>&& task, int timeoutMs = 30000);
  bool runVoid(QCoro::Task<void>&& task, int timeoutMs = 30000);
  // Runs the event loop until `done` holds.
  bool waitFor(const std::function<bool()>& done, int timeoutMs = 10000);

  engine::Engine engine_;
  std::optional<testsupport::ScopedDocumentsRoot> documents_;
  std::optional<testsupport::ScopedP2PWorld> p2p_;
  std::shared_ptr<DeviceProvider> provider_;
  QTemporaryDir cache_;
  QTemporaryDir uploads_;

 private:
  static testsupport::CloudsimFixture* cloud_;
  static testsupport::CamsimFixture* cam_;
  static QTemporaryDir* logDir_;
  static QTemporaryDir* uploadDir_;
  device::ClientIdentitySettings savedIdentity_;
  DeviceInfo::WakeUpLookup savedLookup_;
  size_t requestsBefore_ = 0;
};

template <typename T>
std::optional<T> DeviceEditTest::run(QCoro::Task<T>&& task, int timeoutMs) {
  auto slot = std::make_shared<std::optional<T>>();
  std::move(task).then([slot](T value) { *slot = std::move(value); });
  return waitFor([&] { return slot->has_value(); }, timeoutMs) ? *slot : std::nullopt;
}

}  // namespace model::testing
