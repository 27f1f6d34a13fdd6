// The signed-in user and the remembered accounts.
#pragma once

#include <QCoroTask>
#include <functional>
#include <optional>

#include "model/interface/provider_types.h"

namespace model {

class IUserProvider {
 public:
  static constexpr const char* kTypeName = "IUserProvider";
  // Result of signOut and signOutRegister when nobody is signed in.
  static constexpr int kNobodySignedIn = -1000;
  virtual ~IUserProvider() = default;

  // Null when nobody is signed in.
  virtual QCoro::Task<std::shared_ptr<UserModel>> getSignUser() = 0;
  virtual QCoro::Task<bool> hasUserSignIn() = 0;
  virtual QCoro::Task<SignInState> signIn(std::string account, std::string password, bool flag, Json value,
                                          std::string oemId) = 0;
  virtual QCoro::Task<SignInState> autoSignIn(int64_t userId, int64_t value) = 0;
  // Both end the stored user's session at the account API; kNobodySignedIn without one.
  virtual QCoro::Task<int64_t> signOut() = 0;
  virtual QCoro::Task<int64_t> signOutRegister() = 0;
  // Called when the main cloud API reports an expired session; a second call replaces
  // the action (exactly one listener is kept).
  virtual void listenUserSignInExpired(std::function<void()> action) = 0;
  virtual QCoro::Task<int64_t> changeUserPassword(std::string oldPassword, std::string newPassword) = 0;
  virtual QCoro::Task<bool> uploadNickName(std::string name) = 0;
  // The largest avatar file the account service takes.
  static constexpr int64_t kMaxHeadImageBytes = 102400;
  // Uploads the picture at `filePath` (at most kMaxHeadImageBytes, else nothing is
  // sent) and then keeps the profile's new avatar address.
  virtual QCoro::Task<bool> uploadHeadImage(std::string filePath) = 0;
  // Remembers the account (name in lower case); the password is stored protected.
  virtual QCoro::Task<bool> saveUser(std::string account, std::string password, bool remember) = 0;
  virtual QCoro::Task<bool> deleteUser(std::string account, std::string password, std::string countryCode,
                                       bool remember) = 0;
  virtual QCoro::Task<std::vector<std::shared_ptr<AccountInfo>>> getSignHistory() = 0;
  // assetName: a country-list asset of the app, such as "tolwarden_country_zh".
  virtual QCoro::Task<std::optional<std::string>> userRegionList(std::string assetName) = 0;
  virtual QCoro::Task<std::optional<int64_t>> queryRegionByCode(std::string countryCode) = 0;
  virtual QCoro::Task<bool> setUserRegisterTimestamp(std::string userId, std::string seconds) = 0;
  virtual QCoro::Task<bool> queryDeviceSupportLan() = 0;
  virtual QCoro::Task<bool> getFirmwarePreferencesFromCache() = 0;
  virtual QCoro::Task<bool> cleanupPlayPageGuideRecords(TextList deviceIds) = 0;
  virtual QCoro::Task<void> fetchOperationCustomConfigData() = 0;
};

}  // namespace model
