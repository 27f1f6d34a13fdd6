// The record cache's folders and files, the refusal of names that would leave the
// cache, path normal form and comma lists, and the probe of standard media files
// (files made by the ffmpeg tool).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "device_player/record_folders.h"
#include "device_player/ruv_device.h"
#include "ffmpeg_tool.h"
#include "record_bytes.h"
#include "scene/video_layout_manager.h"

namespace {

namespace fs = std::filesystem;
using namespace playertest;

// Checks how a device id, a record name and a channel become a cache folder, which ids and names
// are refused, and what the media probe reports. The folder rules are first run as a plain table,
// then through an RUVDevice on a real folder tree. The fixture's tests share the
// VideoLayoutManager singleton, so SetUp sends the user information again for each of them before
// it names the device. The probe test makes its own media files with ffmpeg and opens a local
// listener to show that a URL is left alone.
TEST(RecordFolders, CacheFoldersOfPlainNamesOnly) {
  struct Case {
    std::string id;
    std::string name;
    int32_t channel;
    // No value means the id or name is refused.
    std::optional<std::string> folder;
  };
  // The day folder is the name's first eight characters, which must be digits: "2026121" has seven
  // and "2026x2171" has a letter among them. Channel -1 adds no suffix, while channel 3 turns ABC
  // into ABC_3. A good day at the front does not save a name with separators in it, and an empty
  // name stops at the device folder.
  const std::vector<Case> cases = {
      {"ABC", "20261217100000", -1, "U/ABC/20261217"},
      {"ABC", "", 2, "U/ABC_2"},
      {"ABC", "20261217_a.mp4", -1, "U/ABC/20261217"},
      {"ABC", "20261217.kq", 3, "U/ABC_3/20261217"},
      {"ABC", "../x", -1, std::nullopt},
      {"ABC", "a/b", -1, std::nullopt},
      {"ABC", "20261217/../../x", -1, std::nullopt},
      {"ABC", "2026121", -1, std::nullopt},
      {"ABC", "2026x2171", -1, std::nullopt},
      {"..", "20261217", -1, std::nullopt},
      {"A/B", "20261217", -1, std::nullopt},
      {"", "20261217", -1, std::nullopt},
      {std::string("A\0B", 3), "20261217", -1, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto folder = device_player::CacheFolderOf("U", c.id, c.name, c.channel);
    EXPECT_EQ(folder ? std::optional<std::string>(folder->string()) : std::nullopt, c.folder) << c.id << " " << c.name;
  }
}

class RecordCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The final 1 replaces a value already in the environment. This comes before the user
    // information so that the user folder is made under the temporary folder and not in the real
    // configuration.
    setenv("XDG_CONFIG_HOME", home_.path().c_str(), 1);
    player::VideoLayoutManager::GetInstance()->UpdateUserInfo({{"id", "u1"}});
    user_ = player::VideoLayoutManager::GetInstance()->userDir();
    // An empty user folder would turn the paths built from it into relative ones, and the tests
    // would write into the working directory; a failure here skips the test body.
    ASSERT_FALSE(user_.empty());
    device_.UpdateDeviceInfo({{"id", "CAM1"}});
  }
  // Every path under the user folder.
  std::vector<fs::path> Tree() const {
    std::vector<fs::path> all;
    // The walk starts one level above the user folder, so a stray entry beside that folder is seen
    // too. Sorting makes two snapshots comparable.
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(user_).parent_path())) all.push_back(entry);
    std::sort(all.begin(), all.end());
    return all;
  }
  TempDir home_;
  std::string user_;
  device_player::RUVDevice device_{77};
};

TEST_F(RecordCacheTest, ShortCopiesAreDeletedAndCompleteOnesKept) {
  const std::string name = "20261217100000_010.mp4.kq";
  // This call sets the folder that recordDirValue returns, so it must come before the file's path
  // is built.
  ASSERT_TRUE(device_.checkUsrCacheDir(name, false, -1));
  const fs::path file = fs::path(device_.recordDirValue()) / name;
  EXPECT_EQ(fs::path(device_.recordDirValue()), fs::path(user_) / "RecordPlayVideos" / "CAM1" / "20261217");
  EXPECT_FALSE(device_.CleanRecordFile(name, 1, 10240)) << "no file";
  // 9000 bytes are fewer than the 10240 expected, so the copy goes; the 20000 written next are
  // more than expected and still count as complete.
  WriteFile(file, Bytes(9000, 1));
  EXPECT_FALSE(device_.CleanRecordFile(name, 1, 10240));
  EXPECT_FALSE(fs::exists(file)) << "too short: deleted";
  WriteFile(file, Bytes(20000, 1));
  EXPECT_TRUE(device_.CleanRecordFile(name, 1, 10240));
  EXPECT_TRUE(device_.CleanRecordFile(name, 1, 0)) << "any existing file without a size";
  EXPECT_TRUE(fs::exists(file));
}

TEST_F(RecordCacheTest, NamesThatLeaveTheCacheCreateAndDeleteNothing) {
  // A file where "../x" from the day folder would point, and one beside the cache.
  const fs::path cache = fs::path(user_) / "RecordPlayVideos";
  WriteFile(cache / "CAM1" / "x.kq", Bytes(10, 1));
  // From the device folder CAM1, "../../20261217.kq" leads to this file.
  WriteFile(fs::path(user_) / "20261217.kq", Bytes(10, 1));
  // Taken after the two files are planted, so the comparison below catches a deleted file as well
  // as a new one.
  const auto before = Tree();
  for (const std::string name : {"../x", "a/b", "2026121", "../../20261217", "20261217/../../x"}) {
    // The expected size of 1 << 20 is far above the 10 bytes planted, so a name that got through
    // would have its file deleted as too short and change the tree.
    EXPECT_FALSE(device_.CleanRecordFile(name + ".kq", 1, 1 << 20)) << name;
    EXPECT_FALSE(device_.checkUsrCacheDir(name, false, -1)) << name;
    EXPECT_EQ(device_.RecordPlay(0, 1 << 20, 0, 0, name, nullptr), -1) << name;
    EXPECT_EQ(device_.RecordPlay(2, 1 << 20, 0, 0, name, nullptr), -1) << name;
  }
  EXPECT_EQ(Tree(), before);
  std::string folder;
  // Here the name is fine and the id is what climbs out, so both have to be checked.
  EXPECT_FALSE(device_player::checkUsrCacheDirStatic("../CAM1", folder, "20261217", false, 1));
  EXPECT_TRUE(device_player::checkUsrCacheDirStatic("CAM1", folder, "20261217100000", false, 1));
  EXPECT_EQ(fs::path(folder), cache / "CAM1_1" / "20261217");
}

// The app names the two cache folders with the user information; the player caches
// there (so the app's scans see its files), and keeps its own folders for a name that
// is no absolute path.
TEST_F(RecordCacheTest, CachesGoToTheFoldersTheAppNames) {
  const fs::path record = home_.path() / "app" / "300001" / "RecordPlayVideos";
  const fs::path cloud = home_.path() / "app" / "300001" / "RecordCloudPlayVideos";
  auto* layout = player::VideoLayoutManager::GetInstance();
  layout->UpdateUserInfo({{"id", "u1"}, {"record_play_videos_dir", record.string()},
                          {"record_cloud_play_videos_dir", cloud.string()}});
  EXPECT_EQ(fs::path(layout->recordCacheDir(false)), record);
  EXPECT_EQ(fs::path(layout->recordCacheDir(true)), cloud);
  EXPECT_TRUE(fs::is_directory(cloud));
  ASSERT_TRUE(device_.checkUsrCacheDir("20261217100000_010.mp4.kq", false, -1));
  EXPECT_EQ(fs::path(device_.recordDirValue()), record / "CAM1" / "20261217");
  std::string folder;
  // With `true` the folder comes from the cloud cache, and channel 2 adds the "_2" suffix.
  ASSERT_TRUE(device_player::checkUsrCacheDirStatic("CAM1", folder, "20261217100000", true, 2));
  EXPECT_EQ(fs::path(folder), cloud / "CAM1_2" / "20261217");

  // The cloud folder is not named this time, and it too returns to the player's own: folders from
  // an earlier update are not kept.
  layout->UpdateUserInfo({{"id", "u1"}, {"record_play_videos_dir", "relative/RecordPlayVideos"}});
  EXPECT_EQ(fs::path(layout->recordCacheDir(false)), fs::path(user_) / "RecordPlayVideos");
  EXPECT_EQ(fs::path(layout->recordCacheDir(true)), fs::path(user_) / "RecordCloudPlayVideos");
  // A relative path would have been made under the working directory.
  EXPECT_FALSE(fs::exists("relative"));
}

TEST(RecordFolders, PathsKeepTheirCaseAndListsDropEmptyPieces) {
  TempDir dir;
  WriteFile(dir.path() / "A.kq", Bytes(1, 1));
  WriteFile(dir.path() / "a.kq", Bytes(1, 2));
  // "sub" here and "missing" below do not exist on disk, so ".." has to be resolved without them.
  const std::string upper = device_player::NormalizeFilePath((dir.path() / "sub" / ".." / "A.kq").string());
  EXPECT_EQ(upper, (dir.path() / "A.kq").string());
  EXPECT_NE(upper, device_player::NormalizeFilePath((dir.path() / "a.kq").string())) << "two files on Linux";
  EXPECT_EQ(device_player::NormalizeFilePath((dir.path() / "./missing/../B.MP4").string()),
            (dir.path() / "B.MP4").string());
  EXPECT_EQ(device_player::NormalizeFilePath(""), "");
  // The text splits into four pieces; the lone space and the nothing after the last comma are
  // dropped.
  EXPECT_EQ(device_player::SplitCommaList("a.mp4, ,b.mp4,"), (std::vector<std::string>{"a.mp4", "b.mp4"}));
  EXPECT_EQ(device_player::SplitCommaList(" "), std::vector<std::string>{});
}

TEST(StandardMediaProbe, CountsPlayableVideoStreamsOfLocalFilesOnly) {
  TempDir dir;
  const QString ten = QString::fromStdString((dir.path() / "ten.mp4").string());
  // The test source has no end of its own; -t 1 stops it after one second.
  QStringList args = {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=5", "-t", "1"};
  // Mapping the same input ten times gives the file ten video streams.
  for (int i = 0; i < 10; ++i) args << "-map" << "0:v";
  args << "-c:v" << "libx264" << ten;
  ASSERT_TRUE(RunFfmpeg(args));
  // The count stops at 8 although the file holds ten.
  EXPECT_EQ(device_player::GetMediaVideoStreamCount(ten.toStdString()), 8);

  const QString cover = QString::fromStdString((dir.path() / "cover.png").string());
  ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "color=c=red:size=32x32", "-frames:v", "1", cover}));
  const QString music = QString::fromStdString((dir.path() / "music.mp4").string());
  // Stream 0 is the video, stream 1 the sound and stream 2 the cover as an attached picture. The
  // sine source is mono, and -ac 2 makes it the two channels expected below.
  ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=5", "-f", "lavfi", "-i",
                         "sine=frequency=440:sample_rate=16000", "-i", cover, "-t", "1", "-map", "0:v", "-map", "1:a",
                         "-map", "2:v", "-c:v:0", "libx264", "-c:v:1", "png", "-disposition:v:1", "attached_pic",
                         "-c:a", "aac", "-ac", "2", music}));
  std::vector<int32_t> streams;
  uint8_t has_audio = 0;
  int32_t channels = 0;
  EXPECT_TRUE(device_player::ProbeStandardMedia(music.toStdString(), streams, has_audio, &channels));
  // The cover is a video stream to ffmpeg but not one to play, so index 2 is left out.
  EXPECT_EQ(streams, std::vector<int32_t>{0});
  EXPECT_EQ(has_audio, 1);
  EXPECT_EQ(channels, 2);
  EXPECT_EQ(device_player::GetMediaVideoStreamCount(music.toStdString()), 1);
  EXPECT_EQ(device_player::ProbeStandardMediaFrameRate(music.toStdString()), 5);

  WriteFile(dir.path() / "notes.txt", Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
  EXPECT_EQ(device_player::GetMediaVideoStreamCount((dir.path() / "notes.txt").string()), 0);

  // An address is not opened: nothing connects to the listener it names.
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is still 0 from the initializer, so the system picks a free one and getsockname reads
  // it back for the URL.
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  // Listening starts before the probe: a connection would then wait in the queue and the later
  // accept would find it.
  ASSERT_EQ(listen(listener, 4), 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/ten.mp4";
  EXPECT_EQ(device_player::GetMediaVideoStreamCount(url), 0);
  EXPECT_LT(accept(listener, nullptr, nullptr), 0) << "no connection was made";
  close(listener);
}

}  // namespace
