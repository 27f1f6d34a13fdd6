// Recording stand-ins for the providers the device list calls: the account provider
// (a signed-in user, the play-page guide clean-up, the operator configuration fetch) and
// the device settings provider (the stored arrangement, device record updates, every
// model operation by name).
#pragma once

#include <QCoroTask>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/interface/i_device_setting_provider.h"
#include "model/interface/i_small_providers.h"
#include "model/interface/i_user_provider.h"
#include "model/records/device_sort_model.h"
#include "model/records/user_model.h"

namespace model::testing {

class RecordingUserProvider final : public IUserProvider {
 public:
  explicit RecordingUserProvider(int64_t userId, std::string authKey = "ak")
      : userId_(userId), authKey_(std::move(authKey)) {}
  std::vector<TextList> cleanups;
  int configFetches = 0;

  QCoro::Task<std::shared_ptr<UserModel>> getSignUser() override {
    co_return std::make_shared<UserModel>(userId_, authKey_, "owner", UserSignType{});
  }
  QCoro::Task<bool> cleanupPlayPageGuideRecords(TextList ids) override {
    cleanups.push_back(ids);
    co_return true;
  }
  QCoro::Task<void> fetchOperationCustomConfigData() override {
    ++configFetches;
    co_return;
  }
  QCoro::Task<bool> hasUserSignIn() override { co_return true; }
  QCoro::Task<SignInState> signIn(std::string, std::string, bool, Json, std::string) override { co_return SignInState{}; }
  QCoro::Task<SignInState> autoSignIn(int64_t, int64_t) override { co_return SignInState{}; }
  int signOuts = 0;
  QCoro::Task<int64_t> signOut() override {
    ++signOuts;
    co_return 0;
  }
  QCoro::Task<int64_t> signOutRegister() override { co_return 0; }
  void listenUserSignInExpired(std::function<void()>) override {}
  QCoro::Task<int64_t> changeUserPassword(std::string, std::string) override { co_return 0; }
  QCoro::Task<bool> uploadNickName(std::string) override { co_return false; }
  QCoro::Task<bool> uploadHeadImage(std::string) override { co_return false; }
  QCoro::Task<bool> saveUser(std::string, std::string, bool) override { co_return false; }
  QCoro::Task<bool> deleteUser(std::string, std::string, std::string, bool) override { co_return false; }
  // The remembered sign-ins getSignHistory answers; it throws signHistoryError when set.
  std::vector<std::shared_ptr<AccountInfo>> signHistory;
  std::optional<std::string> signHistoryError;
  QCoro::Task<std::vector<std::shared_ptr<AccountInfo>>> getSignHistory() override {
    if (signHistoryError) throw std::runtime_error(*signHistoryError);
    co_return signHistory;
  }
  QCoro::Task<std::optional<std::string>> userRegionList(std::string) override { co_return std::nullopt; }
  QCoro::Task<std::optional<int64_t>> queryRegionByCode(std::string) override { co_return std::nullopt; }
  QCoro::Task<bool> setUserRegisterTimestamp(std::string, std::string) override { co_return false; }
  QCoro::Task<bool> queryDeviceSupportLan() override { co_return false; }
  QCoro::Task<bool> getFirmwarePreferencesFromCache() override { co_return false; }

 private:
  int64_t userId_;
  std::string authKey_;
};

// A task that has its value at once.
template <typename T>
QCoro::Task<T> answered(T value) {
  co_return value;
}

class RecordingSettingProvider final : public IDeviceSettingProvider {
 public:
  std::vector<std::string> calls;
  std::vector<std::vector<std::string>> updates;  // updateDevice's four texts
  SortList arrangement;

  QCoro::Task<SortList> getDeviceSortModelList(std::string) override { co_return SortList(arrangement); }
  QCoro::Task<bool> updateDevice(std::string a, std::string b, std::string c, std::string d) override {
    updates.push_back({a, b, c, d});
    co_return true;
  }

 protected:
  // Only the name of each call is kept: the operations' arguments go unused. Each
  // answers through answered(), one coroutine per result type rather than one per
  // operation (every unit that includes this header compiles each inline coroutine).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define DSP_OP(name, Result, failure, params, vparams, args)               \
  QCoro::Task<Result> do_##name(ModelPtr MODEL_UNPAREN vparams) override { \
    calls.push_back(#name);                                                \
    return answered(Result{});                                             \
  }
#define DSP_NOW_MODEL(name) \
  void do_##name(ModelPtr) override { calls.push_back(#name); }
#define DSP_FREE(name, Result, params)
#include "model/interface/device_setting_operations.def"
#undef DSP_OP
#undef DSP_NOW_MODEL
#undef DSP_FREE
#pragma GCC diagnostic pop

 public:
  QCoro::Task<bool> setDeviceSortModelList(std::string, SortList) override { co_return false; }
  QCoro::Task<bool> updateDeviceCloud(std::string) override { co_return false; }
  QCoro::Task<bool> dateCompare(std::string, std::string) override { co_return false; }
};

class FixedClientProvider final : public IClientProvider {
 public:
  explicit FixedClientProvider(std::string pushMask) : pushMask_(std::move(pushMask)) {}
  QCoro::Task<std::string> getClientVersion() override { co_return std::string("0.8.5"); }
  QCoro::Task<std::string> getClientPushMask() override { co_return std::string(pushMask_); }

 private:
  std::string pushMask_;
};

}  // namespace model::testing
