#include "platform/user_manager.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "core/fake_clock.h"
#include "core/kv_store.h"
#include "core/secret_protector.h"
#include "platform/scoped_user_manager.h"
#include "stdout_capture.h"

namespace platform {
namespace {

class UserManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    protector_ = core::SecretProtector::open(path("secret.key"));
    ASSERT_TRUE(protector_);
    reopen();
  }

  std::filesystem::path path(const char* name) const { return std::filesystem::path(dir_.path().toStdString()) / name; }

  // A new process: the store read again from disk and nothing loaded yet.
  void reopen() {
    userManager_.attach(nullptr);
    store_.reset();
    store_ = core::KvStore::open(path("prefs.sqlite").string());
    ASSERT_TRUE(store_);
    userManager_.attach(store_.get(), protector_);
  }

  std::string storeFileBytes() const {
    std::string bytes;
    for (const char* name : {"prefs.sqlite", "prefs.sqlite-wal"}) {
      std::ifstream in(path(name), std::ios::binary);
      bytes.append(std::istreambuf_iterator<char>(in), {});
    }
    return bytes;
  }

  UserManager& users() { return UserManager::getInstance(); }

  QTemporaryDir dir_;
  std::shared_ptr<const core::SecretProtector> protector_;
  std::unique_ptr<core::KvStore> store_;
  testsupport::ScopedUserManager userManager_;  // detached before the store goes
};

TEST_F(UserManagerTest, LoginStoresTheRecordProtectedAndTheNextStartReadsIt) {
  ASSERT_TRUE(users().login(42, "Mixed.Case@Example.COM", "auth-key-0123456789", std::string("pass-word-secret")));
  EXPECT_EQ(users().currentUser()->account, "mixed.case@example.com");

  const auto stored = store_->getString("user");
  ASSERT_TRUE(stored);
  EXPECT_TRUE(core::SecretProtector::isProtected(*stored));
  const std::string bytes = storeFileBytes();
  EXPECT_EQ(bytes.find("auth-key-0123456789"), std::string::npos);
  EXPECT_EQ(bytes.find("pass-word-secret"), std::string::npos);

  reopen();
  const auto user = users().currentUser();
  ASSERT_TRUE(user);
  EXPECT_EQ(user->id, 42);
  EXPECT_EQ(user->authKey, "auth-key-0123456789");
  EXPECT_EQ(user->userPassword, "pass-word-secret");
  EXPECT_EQ(user->userEmail, "");
  EXPECT_EQ(user->deviceMark, "");
  EXPECT_FALSE(user->appPush);
}

TEST_F(UserManagerTest, LoginAgainKeepsTheSameUsersFieldsAndDropsAnUngivenPassword) {
  ASSERT_TRUE(users().login(1, "a", "k1", std::string("p1")));
  users().currentUser()->loginType = "phone";
  users().currentUser()->appPush = true;
  users().currentUser()->deviceMark = "mark";
  ASSERT_TRUE(users().userName("Ann"));
  ASSERT_TRUE(users().userEmail("ann@example.com"));
  ASSERT_TRUE(users().userPhone("123"));
  ASSERT_TRUE(users().deviceAvatarCache("cache.png"));

  reopen();  // the previous record comes from the store
  ASSERT_TRUE(users().login(1, "A", "k2"));
  auto user = users().currentUser();
  EXPECT_EQ(user->userName, "Ann");
  EXPECT_EQ(user->userEmail, "ann@example.com");
  EXPECT_EQ(user->userPhone, "123");
  EXPECT_EQ(user->avatarCache, "cache.png");
  EXPECT_EQ(user->loginType, "phone");
  EXPECT_EQ(user->authKey, "k2");
  EXPECT_FALSE(user->userPassword);
  EXPECT_EQ(user->deviceMark, "");
  EXPECT_FALSE(user->appPush);

  ASSERT_TRUE(users().login(2, "b", "k3"));
  user = users().currentUser();
  EXPECT_EQ(user->userName, "");
  EXPECT_EQ(user->userEmail, "");
  EXPECT_EQ(user->loginType, "");
  EXPECT_FALSE(user->avatarCache);
}

TEST_F(UserManagerTest, LegacyPlainRecordIsReadAndProtectedAtTheNextWrite) {
  const nlohmann::json legacy = {{"id", 5}, {"account", "old"}, {"authKey", "legacy-auth"}, {"userName", "Old"}};
  ASSERT_TRUE(store_->set("user", legacy.dump()));
  reopen();
  const auto user = users().currentUser();
  ASSERT_TRUE(user);
  EXPECT_EQ(user->authKey, "legacy-auth");
  EXPECT_FALSE(core::SecretProtector::isProtected(*store_->getString("user")));

  ASSERT_TRUE(users().userName("New"));
  const auto stored = store_->getString("user");
  ASSERT_TRUE(core::SecretProtector::isProtected(*stored));
  EXPECT_EQ(stored->find("legacy-auth"), std::string::npos);
  reopen();
  EXPECT_EQ(users().currentUser()->userName, "New");
  // Once the store is closed, no copy of the plain record is left in its files.
  EXPECT_EQ(storeFileBytes().find("legacy-auth"), std::string::npos);
}

TEST_F(UserManagerTest, UnreadableRecordsCountAsNoUserWithAConsoleLineThatHoldsNoSecret) {
  const auto sealed = [&](const nlohmann::json& json) { return *protector_->protect(json.dump()); };
  std::string tampered = sealed({{"id", 1}, {"account", "a"}, {"authKey", "k"}, {"userName", "n"}});
  char& inside = tampered[tampered.size() / 2];  // not in the last Base64 group, whose low bits may be unused
  inside = inside == 'A' ? 'B' : 'A';
  const std::string cases[] = {
      sealed({{"id", 1}, {"account", "a"}, {"userName", "n"}, {"userPassword", "hidden-pass"}}),  // no authKey
      tampered,
      "{\"id\":1,\"authKey\":\"hidden-pass",  // damaged plain record
  };
  for (const std::string& stored : cases) {
    ASSERT_TRUE(store_->set("user", stored));
    reopen();
    StdoutCapture capture;
    EXPECT_FALSE(users().currentUser());
    const std::string console = capture.finish();
    EXPECT_EQ(console.rfind("==>>@@ Error:CurrentUser ", 0), 0u) << console;
    EXPECT_EQ(console.find("hidden-pass"), std::string::npos) << console;
    EXPECT_FALSE(users().userName("x"));
  }
}

TEST_F(UserManagerTest, WithoutProtectorNothingIsStoredInTheClear) {
  core::SecretProtector::resetInstance();
  users().attach(store_.get(), nullptr);
  EXPECT_FALSE(users().login(1, "a", "clear-auth-key"));
  EXPECT_FALSE(store_->contains("user"));
  EXPECT_FALSE(users().setQiniuLogUpdateToken("1", "clear-token"));
  EXPECT_FALSE(store_->contains("1_qiniuToken"));
}

TEST_F(UserManagerTest, DeviceAvatarAppendsTheTimeAndAnEmptyTextKeepsTheAvatar) {
  core::FakeClock clock(QDateTime::fromMSecsSinceEpoch(1700000000123));
  core::ScopedClock scoped(clock);
  EXPECT_FALSE(users().deviceAvatar(std::string("x.png")));  // no user yet
  ASSERT_TRUE(users().login(1, "a", "k"));
  ASSERT_TRUE(users().deviceAvatar(std::string("https://host/x.png")));
  EXPECT_EQ(users().currentUser()->avatar, "https://host/x.png?1700000000123");
  EXPECT_TRUE(users().deviceAvatar(std::string("")));
  EXPECT_EQ(users().currentUser()->avatar, "https://host/x.png?1700000000123");
  ASSERT_TRUE(users().deviceAvatar(std::nullopt));
  reopen();
  EXPECT_FALSE(users().currentUser()->avatar);
}

TEST_F(UserManagerTest, AProfileSetsEachFieldAsItsSetterDoesAndIsStored) {
  core::FakeClock clock(QDateTime::fromMSecsSinceEpoch(1700000000123));
  core::ScopedClock scoped(clock);
  const UserManager::Profile first{"ann", "Ann", "ann@example.com", "123", std::string("https://host/x.png")};
  EXPECT_FALSE(users().userProfile(first));  // no user yet
  ASSERT_TRUE(users().login(1, "a", "k"));
  ASSERT_TRUE(users().userProfile(first));
  // An empty avatar text keeps the picture, as deviceAvatar does.
  ASSERT_TRUE(users().userProfile({"ann2", "Ann B", "b@example.com", "456", std::string("")}));
  reopen();
  const auto user = users().currentUser();
  ASSERT_TRUE(user);
  EXPECT_EQ(user->account, "ann2");
  EXPECT_EQ(user->userName, "Ann B");
  EXPECT_EQ(user->userEmail, "b@example.com");
  EXPECT_EQ(user->userPhone, "456");
  EXPECT_EQ(user->avatar, "https://host/x.png?1700000000123");
  EXPECT_EQ(user->authKey, "k");
}

TEST_F(UserManagerTest, LogoutRemovesTheRecordButKeepsPerUserValues) {
  ASSERT_TRUE(users().login(1, "a", "k"));
  ASSERT_TRUE(users().setAppP2pLogUpdateHost("1", "log.example"));
  ASSERT_TRUE(users().logout());
  EXPECT_FALSE(users().currentUser());
  EXPECT_FALSE(store_->contains("user"));
  EXPECT_EQ(users().getAppP2pLogUpdateHost("1"), "log.example");
}

TEST_F(UserManagerTest, PerUserValuesUseTheirKeysAndDefaults) {
  EXPECT_EQ(users().getAppP2pLogUpdateTime("7"), 0);
  EXPECT_EQ(users().getQiniuLogUpdateTime("7"), 0);
  EXPECT_EQ(users().getAppP2pLogUpdateToken("7"), "");
  EXPECT_EQ(users().getAppP2pLogUpdateHost("7"), "");
  EXPECT_FALSE(users().getUserRegisterTimestamp("7"));

  ASSERT_TRUE(users().setAppP2pLogUpdateTime("7", 1234));
  ASSERT_TRUE(users().setQiniuLogUpdateTime("7", 99));
  ASSERT_TRUE(users().setUserRegisterTimestamp("7", "2024-01-01"));
  ASSERT_TRUE(users().setCloudVipUserFlag("7", true));
  ASSERT_TRUE(users().setReceivedNewAccountMessageFlag("7"));
  ASSERT_TRUE(users().setAppUpdateInfo("7", "{}"));
  ASSERT_TRUE(users().setLastLoginType());
  ASSERT_TRUE(store_->set("7_app_all_push", true));
  ASSERT_TRUE(users().setAppAllPush("7"));

  reopen();
  EXPECT_EQ(users().getAppP2pLogUpdateTime("7"), 1234);
  EXPECT_EQ(store_->getInt("7_qiniuTime"), 99);
  EXPECT_EQ(users().getUserRegisterTimestamp("7"), "2024-01-01");
  EXPECT_EQ(store_->getBool("7_cloudVipUserFlag"), true);
  EXPECT_EQ(store_->getBool("7_receivedNewAccountMessageFlag"), true);
  EXPECT_EQ(store_->getString("7_appUpdate"), "{}");
  EXPECT_EQ(store_->getString("last_login_type"), "account_password");
  EXPECT_FALSE(store_->contains("7_app_all_push"));
}

TEST_F(UserManagerTest, UploadTokensAreProtectedAndLegacyPlainTokensStillRead) {
  ASSERT_TRUE(users().setAppP2pLogUpdateToken("7", "p2p-token-secret"));
  ASSERT_TRUE(users().setQiniuLogUpdateToken("7", "qiniu-token-secret"));
  EXPECT_TRUE(core::SecretProtector::isProtected(*store_->getString("7_appp2pToken")));
  const std::string bytes = storeFileBytes();
  EXPECT_EQ(bytes.find("p2p-token-secret"), std::string::npos);
  EXPECT_EQ(bytes.find("qiniu-token-secret"), std::string::npos);
  reopen();
  EXPECT_EQ(users().getAppP2pLogUpdateToken("7"), "p2p-token-secret");
  EXPECT_EQ(users().getQiniuLogUpdateToken("7"), "qiniu-token-secret");

  ASSERT_TRUE(store_->set("8_qiniuToken", "old-plain-token"));
  EXPECT_EQ(users().getQiniuLogUpdateToken("8"), "old-plain-token");
}

TEST_F(UserManagerTest, CustomListsRoundTripAndNoneRemoves) {
  EXPECT_TRUE(users().getCustomLan("lan_devices").empty());
  ASSERT_TRUE(users().setCustomLan("lan_devices", std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(users().getCustomLan("lan_devices"), (std::vector<std::string>{"a", "b"}));
  ASSERT_TRUE(users().setCustomLan("lan_devices", std::nullopt));
  EXPECT_FALSE(store_->contains("lan_devices"));
}

TEST_F(UserManagerTest, NewsMarksAreSavedPerUserAndABadStoredMapLeavesThemUnchanged) {
  users().saveNewsMap({{"a", 1}});  // no user: nothing happens
  EXPECT_FALSE(store_->contains("newsMap_3"));
  ASSERT_TRUE(users().login(3, "c", "k"));
  int notified = 0;
  auto listening = users().currentUser()->newsMap.listen([&](const auto&) { ++notified; });
  users().saveNewsMap({{"system", 2}, {"device", 5}});
  EXPECT_EQ(notified, 1);
  reopen();
  const auto user = users().currentUser();
  ASSERT_TRUE(user);
  EXPECT_EQ(user->newsMap.value(), (std::map<std::string, int64_t>{{"system", 2}, {"device", 5}}));

  ASSERT_TRUE(store_->set("newsMap_3", R"({"system": "two"})"));
  StdoutCapture capture;
  users().getNewsMap();
  EXPECT_EQ(capture.finish().rfind("==>>@@ Error: getNewsMap ", 0), 0u);
  EXPECT_EQ(user->newsMap.value(), (std::map<std::string, int64_t>{{"system", 2}, {"device", 5}}));
}

}  // namespace
}  // namespace platform
