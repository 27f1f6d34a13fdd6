// The account-session provider: manual and automatic sign-in against the account API,
// the signed-in user, both sign-outs and the session-expiry hook, the region list and
// the service region of a country, the remembered accounts and the push revision
// counters. Registered under IUserProvider; UI thread only. No operation throws for
// a cloud failure: every failure is a SignInState, a status or none.
#pragma once

#include <optional>
#include <regex>

#include "core/subscription.h"
#include "model/interface/i_user_provider.h"
#include "model/interface/sign_in_state.h"
#include "model/providers/account_info.h"
#include "model/providers/services/operations_config.h"
#include "model/providers/services/value_added_services.h"
#include "model/providers/user_provider_services.h"

namespace cloud_api::http {
struct HttpResponse;
}

namespace model {

class UserProvider final : public IUserProvider {
 public:
  explicit UserProvider(UserProviderServices services = UserProviderServices::processDefaults());
  ~UserProvider() override;

  QCoro::Task<std::shared_ptr<UserModel>> getSignUser() override;
  QCoro::Task<bool> hasUserSignIn() override;
  // `unused` is carried for the interface; an empty oemId means the app information's.
  QCoro::Task<SignInState> signIn(std::string account, std::string password, bool remember, Json unused,
                                  std::string oemId) override;
  QCoro::Task<SignInState> autoSignIn(int64_t userId, int64_t unused = 0) override;
  QCoro::Task<int64_t> signOut() override;
  QCoro::Task<int64_t> signOutRegister() override;
  void listenUserSignInExpired(std::function<void()> action) override;
  // Told when a sign-in with a password has its session (the user's token is stored), before
  // the profile is read: the device list asks for the account's devices at once, so that
  // the answer is in before the home page is built.
  static core::Subscribers<>& sessionOpened();
  // The main API client's listener signature; the texts are not read.
  void authErrorCallback(const std::string&, const std::string&, const std::string&);

  QCoro::Task<int64_t> changeUserPassword(std::string oldPassword, std::string newPassword) override;
  QCoro::Task<bool> uploadNickName(std::string name) override;
  QCoro::Task<bool> uploadHeadImage(std::string filePath) override;
  QCoro::Task<bool> saveUser(std::string account, std::string password, bool remember) override;
  QCoro::Task<bool> deleteUser(std::string account, std::string password, std::string countryCode,
                               bool remember) override;
  QCoro::Task<std::vector<std::shared_ptr<AccountInfo>>> getSignHistory() override;
  QCoro::Task<std::optional<std::string>> userRegionList(std::string key) override;
  QCoro::Task<std::optional<int64_t>> queryRegionByCode(std::string countryCode) override;
  QCoro::Task<bool> setUserRegisterTimestamp(std::string userId, std::string milliseconds) override;
  QCoro::Task<bool> queryDeviceSupportLan() override;
  QCoro::Task<bool> getFirmwarePreferencesFromCache() override;
  // The user's firmware-update preference from the main API, stored per user; the
  // stored one (else false) when the API does not answer 200.
  QCoro::Task<bool> getFirmwarePreferences();
  QCoro::Task<std::optional<std::string>> getUserRegisterTimestamp(std::string userId);
  QCoro::Task<bool> cleanupPlayPageGuideRecords(TextList deviceIds) override;
  // Posts the tracking record of the sweep and starts its seven requests unawaited.
  QCoro::Task<void> fetchOperationCustomConfigData() override;
  // The operations configuration requests of the sweep, each callable alone.
  services::OperationsConfig& operationsConfig() { return operations_; }
  services::ValueAddedServices& valueAddedServices() { return valueAdded_; }

  // The 26 push revision counters of the user set to 1 (only the device-list one for
  // the second form).
  QCoro::Task<void> resetMQTTRev(std::string uid);
  QCoro::Task<void> _resetMQTTThreeDeviceListRev(std::string uid);
  // Chooses the log upload host by the user's registration age; errors are logged.
  QCoro::Task<void> _updateLog();

  static bool _isEmail(const std::string& text);
  static bool _isNumeric(const std::string& text);

 private:
  // The language lists the cloud allows, for the given session.
  QCoro::Task<void> queryLanguages(int64_t uid, std::string authKey);
  QCoro::Task<SignInState> signInSteps(std::string account, std::string password, bool remember, std::string oemId);
  // Clears what ends with a session; `full` for signOut, else signOutRegister's subset.
  QCoro::Task<void> clearSession(int64_t uid, bool full, std::string pushMask);
  QCoro::Task<int64_t> endSession(bool full);

  UserProviderServices services_;
  std::function<void()> _signInStateCallback;
  std::optional<bool> hasSignIn;
  std::shared_ptr<UserModel> _userModel;
  core::Subscription expiryListener_;
  // Expires with the provider: an operation started unawaited (the region query, the
  // log host choice) that is still waiting then stops without touching it.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  services::OperationsConfig operations_;
  services::ValueAddedServices valueAdded_;
};

}  // namespace model
