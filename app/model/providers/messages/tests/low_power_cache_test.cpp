// The low-power card message cache: pruning of the index and the picture files in a
// temporary documents root, checked with jq and by decoding the kept pictures.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QImage>
#include <QProcess>
#include <chrono>
#include <fstream>

#include "device/scoped_device_state.h"
#include "model/providers/messages/low_power_tf_cache_provider.h"
#include "model/records/message_model.h"
#include "store_fixture.h"

namespace model {
namespace low_power_cache_test {

namespace fs = std::filesystem;

// Gives each test a signed-in user 7, a temporary documents root and the cache folder inside it.
// Sign-in and root must come before getCacheDirectory, because the folder's path is made from
// both.
class LowPowerCacheTest : public stores::testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    signIn(7);
    documents_.emplace(path("documents"));
    const auto dir = LowPowerTfCacheProvider::getCacheDirectory();
    ASSERT_TRUE(dir);
    folder_ = *dir;
  }
  void TearDown() override {
    // Released before the base fixture goes down, the reverse of SetUp, since its path comes from
    // that fixture.
    documents_.reset();
    StoreTest::TearDown();
  }

  // A real JPEG of 32x24 pixels.
  fs::path picture(const fs::path& file, fs::file_time_type::duration age = {}) {
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    EXPECT_TRUE(image.save(QString::fromStdString(file.string()), "JPG"));
    // The age is counted back from the fixture's clock, so it fits the time the tests work with.
    // An age of zero keeps the time that saving gave the file.
    if (age != fs::file_time_type::duration{}) {
      const auto now = fs::file_time_type::clock::from_sys(
          std::chrono::system_clock::time_point(std::chrono::milliseconds(clock_.nowMsSinceEpoch())));
      fs::last_write_time(file, now - age);
    }
    return file;
  }

  // The milliseconds and the day text come from the same time, so they agree. The part is the
  // start of a picture's name and may cover several files: "lptf_expired_" stands for both
  // lptf_expired_a.jpg and lptf_expired_b.jpg.
  nlohmann::json entry(const std::string& did, const QDateTime& time, const fs::path& file, const std::string& part) {
    return {{"messageDateMs", time.toMSecsSinceEpoch()},
            {"deviceId", did},
            {"messageDay", time.toString("yyyy-MM-dd").toStdString()},
            {"filePath", file.string()},
            {"cacheFileName", part}};
  }

  void writeIndex(const nlohmann::json& index) { std::ofstream(folder_ / "index.json") << index.dump(); }

  // With -c jq prints on one line, and trimming takes off the final newline, so the result
  // compares as plain text.
  std::string jq(const std::string& filter) {
    QProcess process;
    process.start("jq",
                  {"-c", QString::fromStdString(filter), QString::fromStdString((folder_ / "index.json").string())});
    EXPECT_TRUE(process.waitForFinished(20000));
    return process.readAllStandardOutput().trimmed().toStdString();
  }

  static std::shared_ptr<MessageModel> message(const std::string& did, const QDateTime& time) {
    return std::make_shared<MessageModel>(std::nullopt, time, MessageType(2), did, true, false, nullptr, std::nullopt,
                                          std::nullopt, std::nullopt);
  }

  std::optional<testsupport::ScopedDocumentsRoot> documents_;
  fs::path folder_;
};

TEST_F(LowPowerCacheTest, PrunesExpiredStaleOrphanAndTamperedEntriesOnlyInsideTheFolder) {
  EXPECT_EQ(folder_, path("documents") / "7" / "low_power_tf_message_cache");
  const QDateTime now = clock_.now();
  const QDateTime yesterday = now.addDays(-1);
  const QDateTime old = now.addDays(-5);
  // A key joins the device id and the message's milliseconds. The live key fits the one message
  // handed to the provider; the gone key is 60 seconds later and fits none.
  const std::string liveKey = "A-" + std::to_string(yesterday.toMSecsSinceEpoch());
  const std::string goneKey = "A-" + std::to_string(yesterday.addSecs(60).toMSecsSinceEpoch());
  const std::string unansweredKey = "B-" + std::to_string(yesterday.toMSecsSinceEpoch());

  const fs::path live = picture(folder_ / "lptf_live.jpg");
  // Six days old, older than the orphan that goes, and still expected to stay: its name begins
  // with "lptf_live", the part of a kept entry.
  const fs::path liveTwin = picture(folder_ / "lptf_live.jpg.jpg", std::chrono::hours(24 * 6));
  const fs::path gone = picture(folder_ / "lptf_gone.jpg");
  const fs::path unanswered = picture(folder_ / "lptf_unanswered.jpg");
  const fs::path expired = picture(folder_ / "lptf_expired_a.jpg");
  const fs::path expiredPart = picture(folder_ / "lptf_expired_b.jpg");
  // Two unlisted pictures on either side of the age limit: five days goes, three days stays. The
  // nine-day-old notes.jpg stays too, as its name lacks the lptf_ start.
  const fs::path orphan = picture(folder_ / "lptf_orphan.jpg", std::chrono::hours(24 * 5));
  const fs::path youngOrphan = picture(folder_ / "lptf_young.jpg", std::chrono::hours(24 * 3));
  const fs::path other = picture(folder_ / "notes.jpg", std::chrono::hours(24 * 9));
  fs::create_directories(path("elsewhere"));
  const fs::path decoy = picture(path("elsewhere") / "lptf_decoy.jpg");
  const fs::path decoyTwo = picture(path("elsewhere") / "family.jpg");

  // A-2 has a zero date and A-3 is no object; both entries must go. T-1 and T-2 are expired and
  // name pictures outside the folder, T-2 by climbing three levels up to the fixture's root. Their
  // entries go as well, but the pictures must stay.
  writeIndex({
      {liveKey, entry("A", yesterday, live, "lptf_live")},
      {goneKey, entry("A", yesterday.addSecs(60), gone, "lptf_gone")},
      {unansweredKey, entry("B", yesterday, unanswered, "lptf_unanswered")},
      {"A-1", entry("A", old, expired, "lptf_expired_")},
      {"A-2", {{"messageDateMs", 0}, {"filePath", (folder_ / "missing.jpg").string()}}},
      {"A-3", "not an object"},
      {"T-1", entry("T", old, decoy, "")},
      {"T-2", entry("T", old, folder_ / ".." / ".." / ".." / "elsewhere" / "family.jpg", "a")},
  });

  // Only device A's yesterday counts as answered. So A's entry without a message goes, while B's
  // entry, just as much without a message, stays because nobody knows yet whether its message
  // exists.
  const std::set<std::string> answered{"A|" + yesterday.toString("yyyy-MM-dd").toStdString()};
  LowPowerTfCacheProvider provider;
  const auto done = QCoro::waitFor(provider.cleanInvalidCache({message("A", yesterday)}, answered));
  ASSERT_TRUE(done.ok()) << done.errorMessage;

  EXPECT_EQ(jq("keys"), "[\"" + liveKey + "\",\"" + unansweredKey + "\"]");
  EXPECT_EQ(jq("[.[].filePath]"), "[\"" + live.string() + "\",\"" + unanswered.string() + "\"]");
  for (const fs::path& kept : {live, liveTwin, unanswered, youngOrphan, other, decoy, decoyTwo}) {
    // Decoding the picture proves more than its existence: a file cut short or overwritten would
    // fail here.
    QImage image;
    EXPECT_TRUE(image.load(QString::fromStdString(kept.string()))) << kept;
    EXPECT_EQ(image.size(), QSize(32, 24)) << kept;
  }
  for (const fs::path& removed : {gone, expired, expiredPart, orphan}) EXPECT_FALSE(fs::exists(removed)) << removed;
}

TEST_F(LowPowerCacheTest, AnUnreadableIndexCountsAsEmptyAndOrphansStillGo) {
  // The text breaks off inside an array and cannot be parsed. With no entry, message or answered
  // day to go by, the picture's age alone decides.
  std::ofstream(folder_ / "index.json") << "{\"A-1\": [";
  const fs::path orphan = picture(folder_ / "lptf_old.jpg", std::chrono::hours(24 * 5));
  const auto done = LowPowerTfCacheProvider::cleanFolder(folder_, {}, {});
  ASSERT_TRUE(done.ok());
  EXPECT_FALSE(fs::exists(orphan));
  std::ifstream in(folder_ / "index.json");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{\"A-1\": [") << "not rewritten";
}

TEST_F(LowPowerCacheTest, WithoutAUserTheCacheIsUserZero) {
  // SetUp has already made the folder of user 7, so the path is asked for again after the
  // sign-out.
  signOut();
  const auto dir = LowPowerTfCacheProvider::getCacheDirectory();
  ASSERT_TRUE(dir);
  EXPECT_EQ(*dir, path("documents") / "0" / "low_power_tf_message_cache");
  // Nothing in the test creates this folder, so the call itself must have done it.
  EXPECT_TRUE(fs::is_directory(*dir));
}

}  // namespace low_power_cache_test
}  // namespace model
