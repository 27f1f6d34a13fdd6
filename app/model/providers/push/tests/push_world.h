// The push channel under test: a fresh preferences store with user 100001 signed in
// (auth key "auth-key"), a fake clock, settable app information and push mask,
// device models the test makes, recording stand-ins for the device providers, the
// log upload and the register time, and a session (the global locator) of its own.
#pragma once

#include <QCoroTask>
#include <memory>
#include <string>
#include <vector>

#include "core/scoped_locator.h"
#include "model/providers/push/push_services.h"
#include "model/view_model/device_model.h"
#include "store_fixture.h"

namespace model::push::testing {

inline constexpr int64_t kUserId = 100001;
inline constexpr const char* kUid = "100001";
inline constexpr const char* kAuthKey = "auth-key";

struct Recorded {
  std::vector<std::string> cloudUpdates;
  std::vector<std::pair<std::string, std::string>> infoUpdates;
  std::vector<std::string> connects;
  int logUploads = 0;
  std::vector<std::string> registerTimes;
};

class PushTest : public stores::testing::StoreTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  PushChannelServices services();
  ModelPtr addModel(const std::string& id);
  // The stored preference under `key` as the store reads it back ("" when absent).
  std::string stored(const std::string& key);

  // The session's objects (the device event bus with an event still queued on it)
  // end with each test.
  testsupport::ScopedGlobalLocator locator_;
  platform::AppInfo info_;
  std::string pushMask_ = "CORVANE";
  PushSettings settings_;
  bool providerRegistered_ = true;
  ModelList models_;
  std::shared_ptr<Recorded> recorded_ = std::make_shared<Recorded>();
};

}  // namespace model::push::testing
