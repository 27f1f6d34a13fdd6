// The account provider against cloudsim: a fresh preferences store per test (with the
// real UserManager), both cloud clients pointed at cloudsim (the region service's
// preferred host on 127.0.0.3, its backup on 127.0.0.1), settable app information,
// recording wake-up and message services and the recording push channel.
#pragma once

#include <QCoroTask>
#include <QTemporaryDir>
#include <array>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cloudsim_fixture.h"
#include "model/providers/push_channel.h"
#include "model/providers/user_provider.h"
#include "platform/app_info.h"
#include "store_fixture.h"

namespace model::testing {

inline constexpr const char* kOwnerEmail = "owner@example.com";
inline constexpr const char* kOwnerPassword = "Owner-pass-1";
inline constexpr const char* kOwnerToken = "ak-owner-7f3c9e21b4";
inline constexpr int64_t kOwnerId = 100001;

struct ServiceCalls {
  int wakeReloads = 0;
  int wakeCloses = 0;
  std::vector<bool> logChecks;
  std::vector<std::string> messageCleans;
  // The cloud-file uploads asked for: file path, user id, upload token.
  std::vector<std::array<std::string, 3>> cloudFileUploads;
  bool cloudFileAnswer = true;
};

// Runs a task to its end.
template <typename T>
T await(QCoro::Task<T>&& task) {
  return QCoro::waitFor(std::move(task));
}

class AccountCloudTest : public stores::testing::StoreTest {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // A provider with this test's services.
  std::unique_ptr<UserProvider> provider();
  UserProviderServices services();
  // Signs the fixture's owner in with a provider of this test's services.
  void signInOwner();
  // The app information the provider and the clients read (pushMask "CORVANE").
  platform::AppInfo& info() { return *info_; }
  RecordingPushChannel& push() { return *push_; }

  static testsupport::CloudsimFixture& sim() { return *sim_; }
  // Paths of the requests that arrived since the test began, in order.
  std::vector<std::string> pathsSinceStart() const;
  std::vector<nlohmann::json> requestsSinceStart(const std::string& path) const;
  // The decoded app log of the suite.
  static std::string decodedAppLog();
  // Where cloudsim keeps the files uploaded to its log hosts ("<n>-<file name>").
  static std::filesystem::path uploadFolder();

  std::shared_ptr<ServiceCalls> calls_ = std::make_shared<ServiceCalls>();

 private:
  static testsupport::CloudsimFixture* sim_;
  static QTemporaryDir* logDir_;
  static QTemporaryDir* uploads_;
  std::shared_ptr<platform::AppInfo> info_;
  std::shared_ptr<RecordingPushChannel> push_;
  std::shared_ptr<IPushChannel> previousPush_;
  QTemporaryDir cache_;
  size_t requestsBefore_ = 0;
};

}  // namespace model::testing
