// The account provider against cloudsim: the sign-in road and its refusals, automatic
// sign-in, both sign-outs, the expiry hook and the regions.
#include <gtest/gtest.h>

#include <QCoroTask>

#include "cloud_api/app_web_api/app_web_api.h"
#include "core/service_locator.h"
#include "model/records/user_model.h"
#include "platform/user_manager.h"
#include "provider_world.h"
#include "stores/config_manager.h"
#include "stores/device_manager.h"

namespace model::testing {
namespace provider_test {

using nlohmann::json;

// Drives the account provider through sign-in, sign-out, region and expiry runs against cloudsim,
// checking both the returned state and the requests that arrived. A test builds its provider,
// signs in through signIn() and reads the session back through stored(), which asks the
// UserManager singleton and so still answers after a provider has ended. Forced statuses, flags
// and delays live in the simulator, not in the provider; status 0 or a false flag brings back the
// normal answer for the next step. Request lists start at the test's beginning, so counts add up
// within a test.
class UserProviderTest : public AccountCloudTest {
 protected:
  // Waits for the task to end, so the checks after a call see its stored results and every request
  // it waited for.
  SignInState signIn(UserProvider& users, const std::string& account, const std::string& password) {
    return await(users.signIn(account, password, true, Json(), ""));
  }
  // Null when nobody is signed in, which is how the tests prove that a sign-out or a refusal left
  // no session.
  std::shared_ptr<platform::UserInfo> stored() { return platform::UserManager::getInstance().currentUser(); }
};

TEST_F(UserProviderTest, SignInStoresTheSessionProfileAndHistoryWithoutPlainSecrets) {
  auto users = provider();
  ASSERT_EQ(signIn(*users, kOwnerEmail, kOwnerPassword), SignInState::success) << decodedAppLog();
  // The order is part of the contract: the account lookup and the deletion query come before the
  // request that carries the password, and the profile is read last, once there is a session.
  const std::vector<std::string> expected{"/user/login/textOfId", "/user/del/query", "/user/login/common",
                                          "/user/show/forId"};
  const auto paths = pathsSinceStart();
  // Guards the begin() + 4 below. More requests may follow the sign-in; only the first four are
  // fixed.
  ASSERT_GE(paths.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(paths.begin(), paths.begin() + 4), expected);

  const auto user = stored();
  ASSERT_TRUE(user);
  EXPECT_EQ(user->id, kOwnerId);
  EXPECT_EQ(user->authKey, kOwnerToken);
  EXPECT_EQ(user->account, "owner01");  // the profile's "name"
  EXPECT_EQ(user->userName, "Olive Owner");
  EXPECT_EQ(push().starts, 1);
  EXPECT_EQ(calls_->wakeReloads, 1);
  // Versions are kept per user under the id written as text, so kOwnerId is looked up as "100001".
  EXPECT_EQ(stores::ConfigManager::getInstance().getMqttRevApiVersionByName("IMC_version_mqtt", "100001"), 1);

  const auto history = await(users->getSignHistory());
  ASSERT_FALSE(history.empty());
  // The history keeps the account as it was typed, the e-mail address, while the session above
  // holds the profile's name "owner01".
  EXPECT_EQ(history.front()->account, kOwnerEmail);
  EXPECT_EQ(history.front()->password, kOwnerPassword);
  EXPECT_TRUE(history.front()->remember);

  const auto model = await(users->getSignUser());
  ASSERT_TRUE(model);
  EXPECT_EQ(model->userId, kOwnerId);
  EXPECT_EQ(model->name.value(), "Olive Owner");
  EXPECT_TRUE(await(users->hasUserSignIn()));

  // The history has just handed the password back in clear, so this search shows that the file
  // holds it in another form. The token gets the same check, and both are looked for in the
  // decoded log too.
  const std::string bytes = storeFileBytes();
  for (const char* secret : {kOwnerPassword, kOwnerToken}) {
    EXPECT_EQ(bytes.find(secret), std::string::npos) << secret;
    EXPECT_EQ(decodedAppLog().find(secret), std::string::npos) << secret;
  }
}

TEST_F(UserProviderTest, RefusalsAndLocalChecks) {
  struct Case {
    const char* name;
    const char* account;
    const char* password;
    SignInState expected;
    size_t lookups;  // requests to /user/login/textOfId
    // Requests to /user/login/common. Zero beside one lookup means the lookup alone settled the
    // refusal.
    size_t passwordLogins;
  };
  // One 'a' repeated 51 times. The case table keeps only its c_str() pointer, so this string has
  // to outlive the table.
  const std::string longAccount(51, 'a');
  const Case cases[] = {
      {"short account", "abcde", kOwnerPassword, SignInState::accountLength, 0, 0},
      {"long account", longAccount.c_str(), kOwnerPassword, SignInState::accountLength, 0, 0},
      {"long password", kOwnerEmail, "123456789012345678901234567890AB", SignInState::passwordError, 0, 0},
      {"no such account", "nobody@example.com", kOwnerPassword, SignInState::accountError, 1, 0},
      {"wrong password, plain name: no second pass", "owner01", "wrong-password", SignInState::passwordError, 1, 1},
      {"wrong password, e-mail: second pass", kOwnerEmail, "wrong-password", SignInState::passwordError, 2, 2},
      {"banned", "banned@example.com", "Banned-pass-3", SignInState::accountBanned, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto users = provider();
    // The request lists cover the whole test, so each case counts from its own start. The e-mail
    // case begins with 2 lookups already made by the two cases before it and ends with 4, which
    // gives the expected 2.
    const size_t lookupsBefore = requestsSinceStart("/user/login/textOfId").size();
    const size_t loginsBefore = requestsSinceStart("/user/login/common").size();
    EXPECT_EQ(signIn(*users, c.account, c.password), c.expected);
    const auto lookups = requestsSinceStart("/user/login/textOfId");
    EXPECT_EQ(lookups.size() - lookupsBefore, c.lookups);
    EXPECT_EQ(requestsSinceStart("/user/login/common").size() - loginsBefore, c.passwordLogins);
    // Only the e-mail case looks up twice. Its last lookup belongs to the second pass, which asks
    // the cloud to leave account names out of the search.
    if (c.lookups == 2) {
      EXPECT_EQ(lookups.back()["body"]["skipName"], true);
    }
    EXPECT_FALSE(stored());
  }
}

TEST_F(UserProviderTest, DeletionIsolationAndUnusableReplies) {
  auto users = provider();
  // Declared before the subscription, whose callback holds a reference to it, so it is destroyed
  // after the subscription.
  int sessions = 0;  // told of the sign-ins below that got a session
  const core::Subscription told = UserProvider::sessionOpened().listen([&] { ++sessions; });
  ASSERT_TRUE(sim().control({{"cmd", "set_account_flag"}, {"userid", kOwnerId}, {"flag", "deleting"}, {"value", true}}));
  EXPECT_EQ(signIn(*users, kOwnerEmail, kOwnerPassword), SignInState::accountLoggingOut);
  EXPECT_TRUE(requestsSinceStart("/user/login/common").empty()) << "no password sent for an account being deleted";
  ASSERT_TRUE(sim().control({{"cmd", "set_account_flag"}, {"userid", kOwnerId}, {"flag", "deleting"}, {"value", false}}));

  // The client rule of the isolated editions.
  info().pushMask = "RUVO";
  // The refusal needs both halves: the edition's pushMask set above and this flag on the account.
  ASSERT_TRUE(sim().control({{"cmd", "set_account_flag"}, {"userid", kOwnerId}, {"flag", "isolated"}, {"value", true}}));
  EXPECT_EQ(signIn(*users, kOwnerEmail, kOwnerPassword), SignInState::notAllowed);
  EXPECT_FALSE(stored());
  ASSERT_TRUE(sim().control({{"cmd", "set_account_flag"}, {"userid", kOwnerId}, {"flag", "isolated"}, {"value", false}}));
  // The rule request itself succeeds with HTTP 200 and only the body's code is 500. Such a code
  // does not block, so the same account gets in under the same pushMask.
  ASSERT_TRUE(sim().setStatus("/rule/account", 200, {{"code", 500}}));
  EXPECT_EQ(signIn(*users, kOwnerEmail, kOwnerPassword), SignInState::success) << "another rule code goes on";
  ASSERT_TRUE(sim().setStatus("/rule/account", 0));
  info().pushMask = "CORVANE";
  // Ends the session that the rule step opened. Without this, the stored session checked at the
  // end could be the old one instead of the one from the failed-profile sign-in.
  ASSERT_EQ(await(users->signOut()), 200);

  // An id that is no number ends as a failed request, without an exception.
  ASSERT_TRUE(sim().setStatus("/user/login/textOfId", 200, {{"code", 200}, {"data", {{"uid", "12ab"}}}}));
  // "12ab" starts with digits, so a parser that stops at the first letter would accept it as 12.
  // The whole text has to be a number.
  EXPECT_EQ(signIn(*users, kOwnerEmail, kOwnerPassword), SignInState::networkError);
  // The reply is well formed and has code 200, but its data carries no uid at all. It ends the
  // same way as the unreadable id.
  ASSERT_TRUE(sim().setStatus("/user/login/textOfId", 200, {{"code", 200}, {"data", json::object()}}));
  EXPECT_EQ(signIn(*users, kOwnerEmail, kOwnerPassword), SignInState::networkError);
  ASSERT_TRUE(sim().setStatus("/user/login/textOfId", 0));

  // A failing profile leaves the stored session.
  ASSERT_TRUE(sim().setStatus("/user/show/forId", 500));
  // The profile is the last step, so the session is already stored when it fails. The caller gets
  // networkError although a user is now signed in.
  EXPECT_EQ(signIn(*users, kOwnerEmail, kOwnerPassword), SignInState::networkError);
  EXPECT_TRUE(stored());
  EXPECT_EQ(sessions, 2) << "the sign-in past the rule and the one whose profile failed";
}

TEST_F(UserProviderTest, AutomaticSignInAndItsDeadTokens) {
  auto users = provider();
  ASSERT_EQ(signIn(*users, kOwnerEmail, kOwnerPassword), SignInState::success);
  // Needs the session stored by the sign-in above; the password is not passed again.
  EXPECT_EQ(await(users->autoSignIn(kOwnerId, 0)), SignInState::success);
  EXPECT_EQ(requestsSinceStart("/user/login/auto").size(), 1u);
  // One start from the password sign-in and one from the automatic one.
  EXPECT_EQ(push().starts, 2);
  EXPECT_FALSE(stored()->userPassword) << "the automatic sign-in stores no password";

  // A session expired at the cloud: code 10022 signs out.
  ASSERT_TRUE(sim().control({{"cmd", "expire_session"}, {"userid", kOwnerId}}));
  // The result is only networkError. That the token was dead shows in the side effects below: no
  // stored user and one request to /user/logout.
  EXPECT_EQ(await(users->autoSignIn(kOwnerId, 0)), SignInState::networkError);
  EXPECT_FALSE(stored());
  EXPECT_EQ(requestsSinceStart("/user/logout").size(), 1u);

  // 601 signs out too.
  ASSERT_EQ(signIn(*users, kOwnerEmail, kOwnerPassword), SignInState::success);
  // Here 601 is the HTTP status, while the expired session above is told by a code. The fresh
  // sign-in before it is needed because the previous step cleared the session.
  ASSERT_TRUE(sim().setStatus("/user/login/auto", 601));
  EXPECT_EQ(await(users->autoSignIn(kOwnerId, 0)), SignInState::networkError);
  EXPECT_FALSE(stored());
}

TEST_F(UserProviderTest, SignOutsClearTheSessionAndAnUnconfirmedOneStillDropsTheRecord) {
  auto users = provider();
  // With no session the call returns its own constant and sends nothing, so callers can tell this
  // from a server status.
  EXPECT_EQ(await(users->signOut()), IUserProvider::kNobodySignedIn);
  EXPECT_TRUE(pathsSinceStart().empty());

  ASSERT_EQ(signIn(*users, kOwnerEmail, kOwnerPassword), SignInState::success);
  platform::UserManager& manager = platform::UserManager::getInstance();
  // This token and the version 9 below are per-user values planted to tell the two sign-outs
  // apart: the short one must leave both, and the full one must remove the token.
  ASSERT_TRUE(manager.setQiniuLogUpdateToken("100001", "upload-token"));
  ASSERT_TRUE(stores::ConfigManager::getInstance().setMqttRevApiVersionByName("deviceList_version", "100001", 9));
  EXPECT_EQ(await(users->signOutRegister()), 200);
  EXPECT_FALSE(stored());
  EXPECT_EQ(push().closes, 0) << "the short sign-out leaves the push channel";
  EXPECT_EQ(stores::ConfigManager::getInstance().getMqttRevApiVersionByName("deviceList_version", "100001"), 9);
  EXPECT_EQ(manager.getQiniuLogUpdateToken("100001"), "upload-token");

  ASSERT_EQ(signIn(*users, kOwnerEmail, kOwnerPassword), SignInState::success);
  ASSERT_TRUE(stores::DeviceManager::getInstance().setUserSelectedCountryCode("156"));
  EXPECT_EQ(await(users->signOut()), 200);
  EXPECT_FALSE(stored());
  // Counts run over the whole test: the short sign-out added nothing, so this is the first close.
  // The wake-up service and the message cleaning below stand at two because both kinds of sign-out
  // use them.
  EXPECT_EQ(push().closes, 1);
  EXPECT_EQ(manager.getQiniuLogUpdateToken("100001"), "");
  EXPECT_EQ(calls_->wakeCloses, 2);
  EXPECT_EQ(calls_->messageCleans, (std::vector<std::string>{"100001", "100001"}));
  const auto history = await(users->getSignHistory());
  ASSERT_FALSE(history.empty()) << "the remembered account stays";

  // The server does not confirm: the record and upload tokens go all the same.
  ASSERT_EQ(signIn(*users, kOwnerEmail, kOwnerPassword), SignInState::success);
  ASSERT_TRUE(manager.setQiniuLogUpdateToken("100001", "upload-token"));
  ASSERT_TRUE(sim().setStatus("/user/logout", 500));
  // The caller gets the server's 500, yet the local clearing does not depend on it: the session,
  // the upload token and the push channel go as in a confirmed sign-out.
  EXPECT_EQ(await(users->signOut()), 500);
  EXPECT_FALSE(stored());
  EXPECT_FALSE(await(users->hasUserSignIn()));
  EXPECT_EQ(manager.getQiniuLogUpdateToken("100001"), "");
  EXPECT_EQ(push().closes, 2);
  EXPECT_NE(decodedAppLog().find("sign-out not confirmed by the server, status 500"), std::string::npos);
}

TEST_F(UserProviderTest, AnEditionWithCustomLanguagesStoresEachAccountsLanguageBlock) {
  info().oemID = "CRVN";
  info().pushMask = "PRENTOL";
  auto users = provider();
  platform::UserManager& manager = platform::UserManager::getInstance();
  // The region has to be chosen before the sign-in, because it decides which host the account
  // requests go to.
  ASSERT_EQ(await(users->queryRegionByCode("840")), 200);  // the west account's region
  ASSERT_EQ(signIn(*users, "west@example.com", "West-pass-2"), SignInState::success);
  EXPECT_EQ(manager.getCustomLan("unSupport"), std::vector<std::string>{"ru"});
  EXPECT_EQ(await(users->signOut()), 200);
  // Sign-out removes the language block, so the next account cannot inherit the "ru" entry.
  EXPECT_TRUE(manager.getCustomLan("unSupport").empty());
  ASSERT_EQ(await(users->queryRegionByCode("156")), 200);  // the owner's region
  ASSERT_EQ(signIn(*users, kOwnerEmail, kOwnerPassword), SignInState::success);
  // The owner's block has no "unSupport" list but does have a list under "1". Checking both shows
  // that the new block was stored and nothing of the west account's remained.
  EXPECT_TRUE(manager.getCustomLan("unSupport").empty());
  EXPECT_EQ(manager.getCustomLan("1"), (std::vector<std::string>{"zh", "en", "de"}));
}

TEST_F(UserProviderTest, ExpiryHookIsListedOnceAndCallsTheLatestCallback) {
  auto users = provider();
  ASSERT_EQ(signIn(*users, kOwnerEmail, kOwnerPassword), SignInState::success);
  int first = 0;
  int second = 0;
  users->listenUserSignInExpired([&first] { ++first; });
  // The second call replaces the callback and does not add a listener, so one expiry cannot be
  // reported twice.
  users->listenUserSignInExpired([&second] { ++second; });
  const auto api = cloud_api::AppWebApi::getInstance();
  EXPECT_EQ(api->listenerCount(), 1u);
  ASSERT_TRUE(sim().control({{"cmd", "expire_session"}, {"userid", kOwnerId}}));
  // The session was ended on the server only, so the client still sends the old token. The 401 on
  // this ordinary request is what sets off the callback.
  const auto answer = await(api->requestDevice(kOwnerId, kOwnerToken, false));
  EXPECT_EQ(answer.statusCode, 401);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  // Passing nullptr silences the hook but does not take it off the list. The count stays 1, and
  // another request with the dead token leaves second at 1.
  users->listenUserSignInExpired(nullptr);
  (void)await(api->requestDevice(kOwnerId, kOwnerToken, false));
  EXPECT_EQ(second, 1) << "listed but silent";
  EXPECT_EQ(api->listenerCount(), 1u);
}

TEST_F(UserProviderTest, RegionListsFallBackToTheAssetsOfTheKeysLanguage) {
  auto users = provider();
  const auto cloud = await(users->userRegionList("country_list_en"));
  ASSERT_TRUE(cloud);
  // The message tells the sources apart: "cloud" comes from cloudsim and "success" from the
  // bundled assets.
  EXPECT_EQ(json::parse(*cloud)["message"], "cloud");
  ASSERT_TRUE(sim().setStatus("/config", 500));
  // Once /config fails, the ending of the key picks the asset: _en gives the English names and _zh
  // the Chinese ones.
  const auto english = await(users->userRegionList("tolwarden_country_en"));
  const auto chinese = await(users->userRegionList("tolwarden_country_zh"));
  ASSERT_TRUE(english && chinese);
  EXPECT_EQ(json::parse(*english)["message"], "success");
  EXPECT_EQ(json::parse(*english)["data"][0]["listData"][0]["name"], "Australia");
  EXPECT_EQ(json::parse(*chinese)["data"][0]["listData"][0]["name"], "澳大利亚");
}

TEST_F(UserProviderTest, RegionQueryFallsBackToTheBackupAndMovesTheClients) {
  auto users = provider();
  ASSERT_TRUE(sim().control({{"cmd", "fail_host"}, {"host", "127.0.0.3"}, {"status", 500}}));
  EXPECT_EQ(await(users->queryRegionByCode("840")), 200);
  const auto asked = requestsSinceStart("/area/query");
  // One request to each host, the preferred one first; the order is checked through the host of
  // each entry.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0]["host"], sim().hostPort("127.0.0.3"));
  EXPECT_EQ(asked[1]["host"], sim().hostPort("127.0.0.1"));
  EXPECT_EQ(stores::DeviceManager::getInstance().getRegionByCode(), "2");
  ASSERT_EQ(signIn(*users, "west@example.com", "West-pass-2"), SignInState::success);
  const auto profile = requestsSinceStart("/user/show/forId");
  ASSERT_FALSE(profile.empty());
  // Code 840 was stored as region "2", and the profile request now goes to 127.0.0.2. This shows
  // that the query moved the client as well as storing a value.
  EXPECT_EQ(profile.back()["host"], sim().hostPort("127.0.0.2"));

  // Preferred answering: no backup request.
  ASSERT_TRUE(sim().control({{"cmd", "fail_host"}, {"host", "127.0.0.3"}, {"status", 0}}));
  EXPECT_EQ(await(users->queryRegionByCode("156")), 200);
  // Two requests from the first query plus one now; a needless call to the backup would make it
  // four.
  EXPECT_EQ(requestsSinceStart("/area/query").size(), 3u);
  EXPECT_EQ(stores::DeviceManager::getInstance().getRegionByCode(), "1");

  // Both failing: the backup's status, nothing stored.
  ASSERT_TRUE(sim().setStatus("/area/query", 500));
  EXPECT_EQ(await(users->queryRegionByCode("840")), 500);
  EXPECT_EQ(stores::DeviceManager::getInstance().getRegionByCode(), "1");
}

TEST_F(UserProviderTest, AProviderEndingWhileItsRegionQueryWaitsIsNotTouchedByIt) {
  ASSERT_TRUE(sim().control({{"cmd", "set_delay"}, {"path", "/area/query"}, {"ms", 300}}));
  auto users = provider();
  // The coroutine reaches users through the lambda's captures, which live in the lambda object. It
  // therefore has to be a named variable that outlasts the await below.
  auto endingMidway = [&]() -> QCoro::Task<std::optional<int64_t>> {
    // A QCoro task starts running when it is called, so the request is already waiting on the 300
    // ms delay when the provider is destroyed on the next line.
    auto query = users->queryRegionByCode("840");
    users.reset();  // the session ends while the query waits
    co_return co_await query;
  };
  EXPECT_EQ(await(endingMidway()), 200);
  ASSERT_TRUE(sim().control({{"cmd", "set_delay"}, {"path", "/area/query"}, {"ms", 0}}));
  EXPECT_EQ(stores::DeviceManager::getInstance().getRegionByCode(), "2") << "the answer is still kept";
  // A completed sign-in calls wakeReloads once in the first test; here the answer reaches the
  // device store but no service of the destroyed provider.
  EXPECT_EQ(calls_->wakeReloads, 0) << "the ended provider's services are not called";
}

// A plain TEST without the fixture: both helpers are static and need neither a provider nor
// cloudsim. Empty text counts as neither an e-mail address nor a number.
TEST(UserProviderPatterns, EmailAndDigits) {
  EXPECT_TRUE(UserProvider::_isEmail("owner@example.com"));
  EXPECT_TRUE(UserProvider::_isEmail("a.b-c@x.y.z"));
  EXPECT_FALSE(UserProvider::_isEmail("owner01"));
  EXPECT_FALSE(UserProvider::_isEmail(""));
  EXPECT_TRUE(UserProvider::_isNumeric("13800000001"));
  EXPECT_FALSE(UserProvider::_isNumeric("138-0"));
  EXPECT_FALSE(UserProvider::_isNumeric(""));
}

}  // namespace provider_test
}  // namespace model::testing
