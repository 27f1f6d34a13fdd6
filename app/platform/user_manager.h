// The holder of the signed-in user's record for the whole process: it persists the
// record in the process's key-value preferences (protected by the SecretProtector) so
// that the next start can sign in again, and keeps the per-user account values.
//
// The preferences are read into memory and written through, so every operation
// completes before it returns; the results are the values the operations complete
// with. UI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/user_info.h"

namespace core {
class KvStore;
class SecretProtector;
}  // namespace core

namespace platform {

class UserManager {
 public:
  static UserManager& getInstance();

  // The process's preferences and the protector of its secrets (null: the process-wide
  // SecretProtector at the time of each use). Forgets the loaded record.
  void attach(core::KvStore* preferences, std::shared_ptr<const core::SecretProtector> protector = nullptr);
  // The attached preferences (null before the start-up attaches them).
  core::KvStore* preferences() const { return preferences_; }

  // The record: the loaded one, else the one stored under "user", else none. A stored
  // record that cannot be read is reported on the console and counts as none.
  std::shared_ptr<UserInfo> currentUser();

  // Signs in: a new record (fields of the same user's record kept) stored under "user".
  [[nodiscard]] bool login(int64_t id, const std::string& account, const std::string& authKey,
             std::optional<std::string> userPassword = std::nullopt);
  [[nodiscard]] bool logout();

  // Set one field of the current record and store it; false without a current user.
  [[nodiscard]] bool userName(const std::string& value);
  [[nodiscard]] bool userEmail(const std::string& value);
  [[nodiscard]] bool userPhone(const std::string& value);
  [[nodiscard]] bool userAccount(const std::string& value);
  [[nodiscard]] bool deviceAvatarCache(const std::string& value);
  // A non-empty text is stored with "?" and the time in milliseconds appended.
  [[nodiscard]] bool deviceAvatar(const std::optional<std::string>& value);
  // The fields of one profile answer, set as the setters above set them and stored in
  // one write (each write waits for the disk).
  struct Profile {
    std::string account;
    std::string name;
    std::string email;
    std::string phone;
    std::optional<std::string> avatar;
  };
  [[nodiscard]] bool userProfile(const Profile& profile);

  void getNewsMap();
  void saveNewsMap(const std::map<std::string, int64_t>& marks);

  int64_t getAppP2pLogUpdateTime(const std::string& uid) const;
  bool setAppP2pLogUpdateTime(const std::string& uid, int64_t time);
  std::string getAppP2pLogUpdateToken(const std::string& uid) const;
  bool setAppP2pLogUpdateToken(const std::string& uid, const std::string& token);
  std::string getAppP2pLogUpdateHost(const std::string& uid) const;
  bool setAppP2pLogUpdateHost(const std::string& uid, const std::string& host);
  int64_t getQiniuLogUpdateTime(const std::string& uid) const;
  [[nodiscard]] bool setQiniuLogUpdateTime(const std::string& uid, int64_t time);
  std::string getQiniuLogUpdateToken(const std::string& uid) const;
  [[nodiscard]] bool setQiniuLogUpdateToken(const std::string& uid, const std::string& token);
  std::optional<std::string> getUserRegisterTimestamp(const std::string& uid) const;
  [[nodiscard]] bool setUserRegisterTimestamp(const std::string& uid, const std::string& timestamp);
  [[nodiscard]] bool setCloudVipUserFlag(const std::string& uid, bool flag);
  [[nodiscard]] bool setReceivedNewAccountMessageFlag(const std::string& uid);
  [[nodiscard]] bool setAppUpdateInfo(const std::string& uid, const std::string& info);
  [[nodiscard]] bool setAppAllPush(const std::string& uid);
  [[nodiscard]] bool setLastLoginType();

  std::vector<std::string> getCustomLan(const std::string& key) const;
  // None removes the key.
  [[nodiscard]] bool setCustomLan(const std::string& key, const std::optional<std::vector<std::string>>& list);

 private:
  UserManager() = default;
  std::shared_ptr<const core::SecretProtector> protector() const;
  [[nodiscard]] bool storeUser(const UserInfo& user);
  template <typename Change>
  [[nodiscard]] bool changeUser(Change change);
  // The avatar as deviceAvatar sets it; false when it stays as it was.
  static bool setAvatar(UserInfo& user, const std::optional<std::string>& value);
  std::string getProtected(const std::string& key) const;
  [[nodiscard]] bool setProtected(const std::string& key, const std::string& value);

  core::KvStore* preferences_ = nullptr;
  std::shared_ptr<const core::SecretProtector> protector_;
  std::shared_ptr<UserInfo> _currentUser;
};

}  // namespace platform
