// The profile and account operations against cloudsim: display name, avatar,
// password, firmware preference, registration time and the play-page guide records.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoroTask>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>

#include "cloudfile_bridge/cloudfile_bridge_plugin_c_api.h"
#include "engine/engine.h"
#include "platform/platform_messenger.h"

#include "platform/user_manager.h"
#include "provider_world.h"
#include "stores/accounts_manager.h"
#include "stores/device_manager.h"
#include "stores/preferences.h"

namespace model::testing {
namespace profile_test {

using nlohmann::json;

// Checks what a signed-in user can change, comparing the provider's answer with the stored user,
// the preferences and the requests cloudsim received. SetUp signs the owner in before each test,
// and users_ is the provider that the tests then work on. The first tests record avatar uploads
// without sending them, while AvatarUploadTest puts the real upload plugin behind a new provider.
// The simulated account outlives a single test, so a changed name or password is put back at the
// end.
class UserProfileTest : public AccountCloudTest {
 protected:
  // The base SetUp comes first because provider() hands out the services of the current test.
  void SetUp() override {
    AccountCloudTest::SetUp();
    users_ = provider();
    ASSERT_EQ(await(users_->signIn(kOwnerEmail, kOwnerPassword, true, Json(), "")), SignInState::success);
  }
  std::shared_ptr<platform::UserInfo> stored() { return platform::UserManager::getInstance().currentUser(); }
  std::unique_ptr<UserProvider> users_;
};

TEST_F(UserProfileTest, NickNameIsSentOnlyWhenItChanges) {
  // Later checks compare with this baseline, so only requests made by the name changes themselves
  // count.
  const size_t before = requestsSinceStart("/user/show/update/realname").size();
  // The name is trimmed before it is compared: "  Olive Owner " equals the current name and "   "
  // becomes empty. False therefore also means that there was nothing to send.
  EXPECT_FALSE(await(users_->uploadNickName("  Olive Owner ")));
  EXPECT_FALSE(await(users_->uploadNickName("   ")));
  EXPECT_EQ(requestsSinceStart("/user/show/update/realname").size(), before) << "nothing sent";

  EXPECT_TRUE(await(users_->uploadNickName(" Olive O. ")));
  const auto sent = requestsSinceStart("/user/show/update/realname");
  ASSERT_EQ(sent.size(), before + 1);
  EXPECT_EQ(sent.back()["body"]["realname"], "Olive O.");
  EXPECT_EQ(stored()->userName, "Olive O.");
  // The cloud keeps it: the next sign-in's profile carries the new name.
  ASSERT_EQ(await(users_->signIn(kOwnerEmail, kOwnerPassword, true, Json(), "")), SignInState::success);
  EXPECT_EQ(stored()->userName, "Olive O.");

  // After a refusal the stored name has to stay "Olive O.", so the local copy changes only once
  // the cloud has accepted.
  ASSERT_TRUE(sim().setStatus("/user/show/update/realname", 500, {{"code", 500}}));
  EXPECT_FALSE(await(users_->uploadNickName("Other")));
  EXPECT_EQ(stored()->userName, "Olive O.");
  (void)sim().setStatus("/user/show/update/realname", 0);
  // A name the cloud refuses (too long) changes nothing there.
  EXPECT_FALSE(await(users_->uploadNickName(std::string(65, 'n'))));
  // Back to the fixture's name for the other tests of the suite.
  EXPECT_TRUE(await(users_->uploadNickName("Olive Owner")));
}

// A JPEG of exactly `size` bytes: a small picture with comment segments after its start
// marker filling it up.
QByteArray craftedJpeg(qsizetype size) {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray picture;
  QBuffer buffer(&picture);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG");
  QByteArray padding;
  // Each round adds one segment of 4 header bytes plus its payload. A gap of 100000 takes 65533 +
  // 4, leaving 34463, and then 34459 + 4, leaving 0. The last round needs at least 4 bytes left to
  // come out exact, and a size below the plain picture's adds nothing.
  for (qsizetype left = size - picture.size(); left > 0;) {
    const qsizetype payload = std::min<qsizetype>(left - 4, 65533);  // a segment: FF FE, length, payload
    // The length field counts its own two bytes but not the marker. The largest payload, 65533,
    // thus gives 65535, the most that 16 bits hold.
    const int length = static_cast<int>(payload) + 2;
    // The length is written high byte first: a payload of 300 gives 302, stored as 01 2E.
    padding.append(char(0xFF)).append(char(0xFE)).append(char(length >> 8)).append(char(length & 0xFF));
    padding.append(QByteArray(payload, 'p'));
    left -= payload + 4;
  }
  // The start marker takes the first two bytes and has to stay in front, so the padding goes in at
  // offset 2.
  picture.insert(2, padding);
  return picture;
}

// Returns the path so that calls can be nested. The file is closed when the function returns, so
// the caller finds all the bytes on disk. The check is an EXPECT because gtest's ASSERT macros
// cannot be used in a function that returns a value.
std::string writeFile(const std::filesystem::path& path, const QByteArray& bytes) {
  QFile file(QString::fromStdString(path.string()));
  EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
  return path.string();
}

TEST_F(UserProfileTest, AvatarTokenGoesToTheCloudFileUploadAndIsNotLogged) {
  QTemporaryDir folder;
  const std::string picture = writeFile(std::filesystem::path(folder.path().toStdString()) / "crop.jpg", craftedJpeg(2000));
  // Fetched before the upload on purpose: the later checks read this same object, so they show
  // that the provider updates a view already handed out.
  auto view = await(users_->getSignUser());
  EXPECT_TRUE(await(users_->uploadHeadImage(picture)));
  ASSERT_EQ(calls_->cloudFileUploads.size(), 1u);
  const auto& upload = calls_->cloudFileUploads.front();
  EXPECT_EQ(upload[0], picture);
  EXPECT_EQ(upload[1], std::to_string(kOwnerId));
  // rfind with position 0 can match only at the start, so this checks the prefix.
  EXPECT_EQ(upload[2].rfind("avatar-upload-", 0), 0u) << upload[2];
  EXPECT_EQ(view->imageFile.value(), picture);
  EXPECT_EQ(stored()->avatarCache.value_or(""), picture);
  EXPECT_EQ(decodedAppLog().find(upload[2]), std::string::npos) << "the upload token is never logged";

  // A refused token request keeps the new picture in the view and uploads nothing.
  ASSERT_TRUE(sim().setStatus("/user/avatar/token", 200, {{"code", 401}}));
  const std::string second = writeFile(std::filesystem::path(folder.path().toStdString()) / "second.jpg", craftedJpeg(900));
  EXPECT_FALSE(await(users_->uploadHeadImage(second)));
  // The view takes the new picture before the token is asked for and is not rolled back. The
  // unchanged upload count shows that the run stopped at the token.
  EXPECT_EQ(view->imageFile.value(), second);
  EXPECT_EQ(calls_->cloudFileUploads.size(), 1u);
  (void)sim().setStatus("/user/avatar/token", 0);
}

// The real cloud-file plugin sends the picture to cloudsim's object store.
class AvatarUploadTest : public UserProfileTest {
 protected:
  void SetUp() override {
    UserProfileTest::SetUp();
    // Registered on this test's engine, whose messenger then becomes the platform messenger, so
    // upload calls from the provider reach the plugin.
    CloudfileBridgePluginCApiRegisterWithRegistrar(engine_.GetRegistrarForPlugin("CloudfileBridgePluginCApi")->ref());
    platform::setPlatformMessenger(engine_.app_messenger());
    ::setenv("CORVANE_CLOUDFILE_UPLOAD_URL",
             ("http://127.0.0.1:" + std::to_string(sim().httpPort()) + "/objects/upload").c_str(), 1);
    // Starts from the recording services and swaps only the upload for the process default; push,
    // wake-up and messages are still recorded.
    UserProviderServices real = services();
    real.cloudFileUpload = UserProviderServices::processDefaults().cloudFileUpload;
    // Replacing the provider keeps the owner signed in, because the session is held by the
    // UserManager.
    users_ = std::make_unique<UserProvider>(real);
  }
  void TearDown() override {
    ::unsetenv("CORVANE_CLOUDFILE_UPLOAD_URL");
    // engine_ is a member and is destroyed only after TearDown, so the global messenger pointer is
    // cleared while its target still exists.
    platform::setPlatformMessenger(nullptr);
    UserProfileTest::TearDown();
  }
  // The body of GET `path` at cloudsim's plain listener; none unless it answered 200.
  std::optional<QByteArray> fetch(const std::string& path) {
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(
        QUrl(QString::fromStdString("http://127.0.0.1:" + std::to_string(sim().httpPort()) + path))));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Without the check, a reply that had already finished would leave the loop waiting for a
    // signal that will not come again.
    if (!reply->isFinished()) loop.exec();
    // Deletion is only scheduled here and waits for an event loop, so the status and body can
    // still be read below.
    reply->deleteLater();
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) return std::nullopt;
    return reply->readAll();
  }
  std::filesystem::path picturePath(const char* name) { return std::filesystem::path(folder_.path().toStdString()) / name; }

  engine::Engine engine_;
  QTemporaryDir folder_;
};

TEST_F(AvatarUploadTest, ThePictureBecomesTheProfilesAvatarServedByTheObjectStore) {
  const QByteArray bytes = craftedJpeg(IUserProvider::kMaxHeadImageBytes);
  // Confirms that the crafted picture is exactly at the limit; otherwise the refusal of one byte
  // more would prove nothing.
  ASSERT_EQ(bytes.size(), IUserProvider::kMaxHeadImageBytes);
  const std::string picture = writeFile(picturePath("largest.jpg"), bytes);
  auto view = await(users_->getSignUser());
  ASSERT_TRUE(await(users_->uploadHeadImage(picture))) << decodedAppLog();

  const std::string key = "avatar_" + std::to_string(kOwnerId) + ".jpg";
  const std::string address = stored()->avatar.value_or("");
  // The stored address has a query part after the key, hence the "?". The fetches below use the
  // bare key, avatar_100001.jpg.
  EXPECT_NE(address.find("/objects/" + key + "?"), std::string::npos) << address;
  EXPECT_EQ(view->imageUrl.value(), address) << "the view shows the new address";
  EXPECT_EQ(fetch("/objects/" + key), std::optional<QByteArray>(bytes)) << "exactly the bytes uploaded";
  // The next sign-in's profile carries it too.
  ASSERT_EQ(await(users_->signIn(kOwnerEmail, kOwnerPassword, true, Json(), "")), SignInState::success);
  EXPECT_NE(stored()->avatar.value_or("").find("/objects/" + key), std::string::npos);

  // One byte more is refused before any request.
  const size_t tokens = requestsSinceStart("/user/avatar/token").size();
  const size_t uploads = requestsSinceStart("/objects/upload").size();
  EXPECT_FALSE(await(users_->uploadHeadImage(writeFile(picturePath("above.jpg"), craftedJpeg(bytes.size() + 1)))));
  // A missing file is refused locally as well, before a token is requested.
  EXPECT_FALSE(await(users_->uploadHeadImage(picturePath("missing.jpg").string())));
  EXPECT_EQ(requestsSinceStart("/user/avatar/token").size(), tokens);
  EXPECT_EQ(requestsSinceStart("/objects/upload").size(), uploads);
  EXPECT_EQ(fetch("/objects/" + key), std::optional<QByteArray>(bytes));
}

TEST_F(AvatarUploadTest, TheObjectStoreRefusesAWrongTokenAndWhatIsNoJpeg) {
  // A token the store did not hand out for this account is refused.
  ASSERT_TRUE(sim().setStatus("/user/avatar/token", 200, {{"code", 200}, {"data", {{"token", "avatar-upload-0000"}}}}));
  const std::string picture = writeFile(picturePath("me.jpg"), craftedJpeg(3000));
  // The simulated account may already have an avatar from another test, so the checks compare with
  // this value and not with an empty one.
  const std::string before = stored()->avatar.value_or("");
  EXPECT_FALSE(await(users_->uploadHeadImage(picture)));
  (void)sim().setStatus("/user/avatar/token", 0);
  EXPECT_EQ(stored()->avatar.value_or(""), before);

  QByteArray notJpeg = craftedJpeg(3000);
  // Overwrites the first byte of the start marker. The size stays 3000, so only the content can be
  // the reason for the refusal.
  notJpeg[0] = 'P';
  EXPECT_FALSE(await(users_->uploadHeadImage(writeFile(picturePath("fake.jpg"), notJpeg))));
  EXPECT_EQ(stored()->avatar.value_or(""), before);
  EXPECT_EQ(requestsSinceStart("/objects/upload").size(), 2u) << "both reached the store, which refused them";
  // Also holds when nothing is stored under the key, since fetch() then returns no value.
  EXPECT_NE(fetch("/objects/avatar_" + std::to_string(kOwnerId) + ".jpg"), std::optional<QByteArray>(notJpeg));
}

TEST_F(UserProfileTest, PasswordChangeUpdatesTheRememberedPasswordOnlyOnSuccess) {
  // The remembered entry of the signed-in account (the profile's account name).
  ASSERT_EQ(stored()->account, "owner01");
  // The sign-in remembered the typed e-mail address, but the password change updates the entry
  // under the profile's name. That entry has to exist and be in front for the checks below.
  ASSERT_TRUE(await(users_->saveUser("owner01", kOwnerPassword, true)));
  const size_t before = requestsSinceStart("/user/password/update").size();
  // Zero means that no request was made. " same " and "same" are equal after trimming, and the
  // empty old password below is refused in the same way.
  EXPECT_EQ(await(users_->changeUserPassword(" same ", "same")), 0);
  EXPECT_EQ(await(users_->changeUserPassword("", "new")), 0);
  EXPECT_EQ(requestsSinceStart("/user/password/update").size(), before);

  // The wrong old password comes back as 550, and the remembered password is left alone.
  EXPECT_EQ(await(users_->changeUserPassword("wrong-old", "New-pass-2")), 550);
  EXPECT_EQ(await(users_->getSignHistory()).front()->password, kOwnerPassword);

  EXPECT_EQ(await(users_->changeUserPassword(kOwnerPassword, "New-pass-2")), 200);
  EXPECT_EQ(await(users_->getSignHistory()).front()->password, "New-pass-2");
  EXPECT_EQ(decodedAppLog().find("New-pass-2"), std::string::npos) << "passwords are never logged";
  // Back to the fixture's password for the other tests of the suite.
  EXPECT_EQ(await(users_->changeUserPassword("New-pass-2", kOwnerPassword)), 200);

  ASSERT_TRUE(sim().setStatus("/user/password/update", 503));
  EXPECT_EQ(await(users_->changeUserPassword(kOwnerPassword, "Other-3")), 503);
  (void)sim().setStatus("/user/password/update", 0);
}

TEST_F(UserProfileTest, RememberedAccountsAndRegistrationTime) {
  EXPECT_TRUE(await(users_->saveUser("Mixed@Example.com", "pw", false)));
  auto history = await(users_->getSignHistory());
  ASSERT_FALSE(history.empty());
  // Accounts are stored in lower case. The entry is also marked as remembered although saveUser
  // was given false.
  EXPECT_EQ(history.front()->account, "mixed@example.com");
  EXPECT_TRUE(history.front()->remember);
  // The account is matched without regard to case, and the password "other" differs from the saved
  // "pw", so it plays no part in finding the entry.
  EXPECT_TRUE(await(users_->deleteUser("MIXED@EXAMPLE.COM", "other", "44", false)));
  for (const auto& entry : await(users_->getSignHistory())) EXPECT_NE(entry->account, "mixed@example.com");

  // A time that was never set is an empty optional, not an empty string.
  EXPECT_FALSE(await(users_->getUserRegisterTimestamp("100001")).has_value());
  EXPECT_TRUE(await(users_->setUserRegisterTimestamp("100001", "1700000000000")));
  EXPECT_EQ(await(users_->getUserRegisterTimestamp("100001")).value_or(""), "1700000000000");
}

TEST_F(UserProfileTest, FirmwarePreferenceReadsOnlyTrueAndFallsBackToTheStoredOne) {
  auto& devices = stores::DeviceManager::getInstance();
  // cloudsim answers "state": "1", which is not true.
  EXPECT_FALSE(await(users_->getFirmwarePreferences()));
  // The answer is also stored. An explicit false differs here from no value, which is what sends
  // the cached read back to the cloud further down.
  EXPECT_EQ(devices.getFirmwareUpdateMode("100001"), std::optional<bool>(false));

  // Set to the opposite of what cloudsim answers, so a true result below can only come from the
  // store.
  ASSERT_TRUE(devices.setFirmwareUpdateMode("100001", true));
  const size_t before = requestsSinceStart("/user/config/firmware/show").size();
  EXPECT_TRUE(await(users_->getFirmwarePreferencesFromCache()));
  EXPECT_EQ(requestsSinceStart("/user/config/firmware/show").size(), before) << "the stored one answers";

  ASSERT_TRUE(sim().setStatus("/user/config/firmware/show", 500));
  EXPECT_TRUE(await(users_->getFirmwarePreferences())) << "a failed request answers the stored preference";
  ASSERT_TRUE(sim().setStatus("/user/config/firmware/show", 200, {{"state", true}}));
  // Clears the stored preference. The cached read then has to ask the cloud, whose forced answer
  // is now a real true.
  ASSERT_TRUE(devices.setFirmwareUpdateMode("100001", std::nullopt));
  EXPECT_TRUE(await(users_->getFirmwarePreferencesFromCache()));
  (void)sim().setStatus("/user/config/firmware/show", 0);
}

TEST_F(UserProfileTest, PlayPageGuideRecordsArePrunedToTheCurrentDevices) {
  auto& preferences = stores::Preferences::instance();
  const auto& key = stores::keys::playPageGuideRecord;
  EXPECT_TRUE(await(users_->cleanupPlayPageGuideRecords({"A"}))) << "nothing stored";

  ASSERT_TRUE(preferences.set(key, "100001", std::string(R"({"A":1,"B":{"x":2},"C":3})")));
  // The list only filters: B is dropped because it is not named, and Z gets no entry because it
  // had none.
  EXPECT_TRUE(await(users_->cleanupPlayPageGuideRecords({"A", "C", "Z"})));
  EXPECT_EQ(json::parse(*preferences.get(key, "100001")), json::parse(R"({"A":1,"C":3})"));
  // An empty device list removes every entry but leaves an empty object stored, not a missing key.
  EXPECT_TRUE(await(users_->cleanupPlayPageGuideRecords({})));
  EXPECT_EQ(*preferences.get(key, "100001"), "{}");

  ASSERT_TRUE(preferences.set(key, "100001", std::string("not json")));
  // The call still reports success, and the unreadable text is left as it was instead of being
  // replaced by "{}".
  EXPECT_TRUE(await(users_->cleanupPlayPageGuideRecords({"A"})));
  EXPECT_EQ(*preferences.get(key, "100001"), "not json") << "an unreadable record counts as empty";

  // Records are kept under the user's id, so without a signed-in user there is nothing to prune
  // and the call answers false.
  ASSERT_TRUE(platform::UserManager::getInstance().logout());
  EXPECT_FALSE(await(users_->cleanupPlayPageGuideRecords({"A"})));
}

}  // namespace profile_test
}  // namespace model::testing
