// A provider suite against cloudsim: the simulator shared by the suite, a fresh
// preferences store, a temporary cache and documents root, the local device list and the
// owner signed in; the requests a test made, and tasks run on the fake clock.
#pragma once

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>
#include <QCoroTask>
#include <chrono>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cloudsim_fixture.h"
#include "device/scoped_device_state.h"
#include "model/view_model/device_info.h"
#include "store_fixture.h"

namespace model::testing {

class ProviderCloudTest : public stores::testing::StoreTest {
 protected:
  static void startSim(const testsupport::CloudsimFixture::Options& options);
  static void stopSim();
  static testsupport::CloudsimFixture& sim() { return *sim_; }

  // The shared part of SetUp: the clock at `now`, cloudsim's hosts, the owner signed in,
  // the local device list and the documents root. Check HasFatalFailure() after it.
  void setUpWorld(int64_t owner, const char* ownerKey, const QDateTime& now);
  // The shared part of TearDown (ends with StoreTest::TearDown).
  void tearDownWorld();

  // A device of the owner in the local list.
  std::shared_ptr<DeviceInfo> addEntry(const std::string& id, const std::string& name, const std::string& type,
                                       const QDateTime& added, int64_t owner);
  // The requests to `path` since the test began.
  std::vector<nlohmann::json> requestsSinceStart(const std::string& path) const;
  // Runs the event loop until the task ends, the fake clock following the real one.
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
std::optional<T> ProviderCloudTest::run(QCoro::Task<T>&& task) {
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
