// The native export path bridge: which targets need a bridge, the native file's name,
// the temporary folders tried, and the move of a finished export.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <regex>

#include "file_text.h"
#include "small_file_system.h"
#include "services/export_path/native_export_path_bridge.h"

namespace services {
namespace {

namespace fs = std::filesystem;
using Bridge = NativeExportPathBridge;

// The name helpers work on strings alone and need no folder. The fixture's tests below then follow
// an export through its life: prepare() chooses where the file is written, finishBridgeMove()
// brings it to the target, and cleanupBridgeFile() deletes what a cancelled export left.
TEST(NativeExportPath, NamePiecesAsATable) {
  struct Row {
    const char* suggested;
    const char* base;
  };
  // In "Door cam #2.mp4" the extension goes and the run " #" becomes one underscore. "a/b\c__d
  // e.kq" loses its folders at both kinds of separator. "前门 录像" has nothing usable left and
  // becomes "export". A dot at the very start or end does not begin an extension, and only the
  // last one does: ".2024" stays.
  const Row rows[] = {
      {"Door cam #2.mp4", "Door_cam_2"},
      {"前门 录像.mp4", "export"},
      {"a/b\\c__d  e.kq", "c_d_e"},
      {"__x__.mp4", "x"},
      {".hidden", ".hidden"},
      {"name.", "name."},
      {"", "export"},
      {"我的-cam.2024.mp4", "-cam.2024"},
  };
  for (const auto& row : rows) EXPECT_EQ(Bridge::safeAsciiBaseName(row.suggested), row.base) << row.suggested;
  // The base name is cut at 80 characters, here from 200.
  EXPECT_EQ(Bridge::safeAsciiBaseName(std::string(200, 'a') + ".mp4"), std::string(80, 'a'));

  EXPECT_EQ(Bridge::extensionOf("/x/y/clip.mp4"), ".mp4");
  EXPECT_EQ(Bridge::extensionOf("/x/y.d/clip"), "") << "a dot only in a folder's name";
  EXPECT_EQ(Bridge::extensionOf("/x/.profile"), "") << "the dot first";
  EXPECT_EQ(Bridge::extensionOf("/x/name."), "") << "the dot last";
  EXPECT_EQ(Bridge::extensionOf("/x/clip.视频"), ".视频");

  EXPECT_TRUE(Bridge::isAscii("/home/u/Videos/clip 1.mp4"));
  EXPECT_FALSE(Bridge::isAscii("/home/u/视频/clip.mp4"));
  // A hex escape takes in as many hex digits as follow it, so the character after \xA9 must not be
  // one. The dot ends it here and in the next line.
  EXPECT_FALSE(Bridge::isAscii("/home/u/caf\xC3\xA9.mp4")) << "é";
  EXPECT_FALSE(Bridge::isAscii("/home/u/\xF0\x9F\x8E\xA5.mp4")) << "a code point beyond 16 bits";
}

// Keeps every path of a test inside one temporary folder, the per-user temporary folder included.
class NativeExportPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // The fallback folder is looked up under TMPDIR, so it has to be set before prepare() or
    // perUserTempFolder() runs; otherwise the tests would work in the machine's real temporary
    // folder.
    qputenv("TMPDIR", QDir(dir_.path()).filePath("tmp").toUtf8());
    fs::create_directories(QDir(dir_.path()).filePath("tmp").toStdString());
  }
  // The variable belongs to the whole process and would go on naming a folder that is deleted with
  // the fixture.
  void TearDown() override { qunsetenv("TMPDIR"); }
  // Only builds the path and creates nothing. The temporary folder's own path has to be ASCII, or
  // the test of an ASCII target would need a bridge.
  std::string path(const char* name) const { return QDir(dir_.path()).filePath(QString::fromUtf8(name)).toStdString(); }

  QTemporaryDir dir_;
};

TEST_F(NativeExportPathTest, AnAsciiTargetNeedsNoBridge) {
  // The blank in "clip 1.mp4" is ASCII and calls for no bridge, so the export writes straight to
  // the target and both paths of the plan are the same.
  const auto plan = Bridge::prepare(path("cache"), "clip.mp4", path("out/clip 1.mp4"));
  ASSERT_TRUE(plan);
  EXPECT_FALSE(plan.value->needsBridge);
  EXPECT_EQ(plan.value->nativeFilePath, path("out/clip 1.mp4"));
  EXPECT_EQ(plan.value->targetFilePath, path("out/clip 1.mp4"));
  EXPECT_FALSE(fs::exists(path("cache/_native_export_tmp"))) << "no temporary folder is made";
}

TEST_F(NativeExportPathTest, AChineseTargetGoesThroughTheFirstWritableCandidate) {
  const std::string target = path("导出/前门 录像.mp4");
  const auto plan = Bridge::prepare(path("cache"), "前门 录像.mp4", target);
  ASSERT_TRUE(plan);
  EXPECT_TRUE(plan.value->needsBridge);
  EXPECT_EQ(plan.value->targetFilePath, target);
  const fs::path native = plan.value->nativeFilePath;
  // Nothing created the cache folder beforehand, and it is chosen all the same.
  EXPECT_EQ(native.parent_path(), fs::path(path("cache/_native_export_tmp")));
  // regex_match has to cover the whole name: sixteen digits, a second number, then the safe base
  // name, which is "export" for this suggestion as in the table above.
  EXPECT_TRUE(std::regex_match(native.filename().string(), std::regex(R"(\d{16}_\d+_export\.mp4)")))
      << native.filename();
  EXPECT_TRUE(Bridge::isAscii(native.string()));

  // A non-ASCII extension stays with the target only.
  const auto odd = Bridge::prepare(path("cache"), "clip.视频", path("导出/clip.视频"));
  ASSERT_TRUE(odd);
  // The pattern ends at "clip", so the match would fail if any extension were kept.
  EXPECT_TRUE(std::regex_match(fs::path(odd.value->nativeFilePath).filename().string(), std::regex(R"(\d+_\d+_clip)")));
  // Two exports at once get different names.
  EXPECT_NE(Bridge::prepare(path("cache"), "a.mp4", target).value->nativeFilePath,
            Bridge::prepare(path("cache"), "a.mp4", target).value->nativeFilePath);
}

TEST_F(NativeExportPathTest, AnUnusableCacheFallsBackToThePrivateTemporaryFolder) {
  const std::string target = path("导出/a.mp4");
  // Three ways for the first candidate to drop out: a path that is not ASCII, a blank one, and one
  // where a regular file stands in place of the folder.
  for (const std::string& root : {path("缓存"), std::string("   "), path("cache-file")}) {
    std::ofstream(path("cache-file")) << "a file where the folder would be";
    const auto plan = Bridge::prepare(root, "a.mp4", target);
    ASSERT_TRUE(plan) << root;
    const fs::path folder = fs::path(plan.value->nativeFilePath).parent_path();
    EXPECT_EQ(folder, fs::path(path("tmp")) / ("corvane-" + std::to_string(::getuid())) / "_native_export_tmp") << root;
    struct stat status {};
    // lstat does not follow a link, so the mode read is that of the per-user folder itself. The
    // mask below drops the file type bits and leaves the permissions, which must be the owner's
    // alone.
    ASSERT_EQ(::lstat(folder.parent_path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
  }
}

TEST_F(NativeExportPathTest, AForeignOrOpenTemporaryFolderIsNeverUsed) {
  const std::string own = path("tmp") + "/corvane-" + std::to_string(::getuid());
  // Another user's link in its place, then a folder others may enter.
  fs::create_directories(path("elsewhere"));
  // The link leads to a folder that the test's own user owns, so looking only at the owner of the
  // destination would not be enough to refuse it.
  fs::create_directory_symlink(path("elsewhere"), own);
  EXPECT_FALSE(Bridge::perUserTempFolder());
  // The cache path is not ASCII, which leaves the per-user folder as the last candidate. With that
  // refused too, prepare() must report an error and not pick some other place.
  auto refused = Bridge::prepare(path("缓存"), "a.mp4", path("导出/a.mp4"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error->message, "no writable ascii export temp directory");
  EXPECT_FALSE(fs::exists(path("elsewhere/_native_export_tmp")));
  // Removes the link and not the folder it leads to, so that a real folder can take its name.
  fs::remove(own);
  fs::create_directory(own);
  // Set explicitly because the process's umask would take permissions away from a newly created
  // folder.
  fs::permissions(own, fs::perms::all);
  EXPECT_FALSE(Bridge::perUserTempFolder()) << "mode 0777";
}

TEST_F(NativeExportPathTest, FinishingNeverReplacesAFileAndCleanupDeletes) {
  fs::create_directories(path("cache"));
  const std::string native = path("cache/1_2_export.mp4");
  std::ofstream(native) << "the export";
  // Neither of the two folders exists yet; the move has to create them.
  const std::string target = path("导出/子目录/前门.mp4");
  auto moved = Bridge::finishBridgeMove(native, target);
  ASSERT_TRUE(moved);
  // The result is the path really used, which may differ from the one asked for, as the second
  // move shows. Callers have to go on with this value.
  EXPECT_EQ(*moved.value, target);
  EXPECT_EQ(readFileText(target), "the export");
  EXPECT_FALSE(fs::exists(native));

  // Different text from the first export, so the content checks tell which file ended up where.
  std::ofstream(native) << "a newer export";
  moved = Bridge::finishBridgeMove(native, target);
  ASSERT_TRUE(moved);
  EXPECT_EQ(*moved.value, path("导出/子目录/前门 (1).mp4")) << "the next free name";
  EXPECT_EQ(readFileText(target), "the export") << "a file the export did not make stays";
  EXPECT_EQ(readFileText(*moved.value), "a newer export");
  // The native file is gone but the target exists, which counts as done, so a repeated call does
  // no harm. When the target is missing as well, the next call reports an error.
  EXPECT_TRUE(Bridge::finishBridgeMove(native, target)) << "already moved: nothing to do";
  auto missing = Bridge::finishBridgeMove(native, path("导出/none.mp4"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error->message, "native export file not found");

  // An empty path is accepted, so a caller whose plan had no bridge file can clean up too.
  EXPECT_TRUE(Bridge::cleanupBridgeFile(""));
  std::ofstream(native) << "a cancelled export";
  EXPECT_TRUE(Bridge::cleanupBridgeFile(native));
  EXPECT_FALSE(fs::exists(native));
  EXPECT_TRUE(Bridge::cleanupBridgeFile(native)) << "no file: nothing to do";
}

TEST_F(NativeExportPathTest, AMoveOntoADiskThatFillsUpLeavesTheFolderAsItWas) {
  // The disk holds 256 KiB and the export below is 1 MiB, so the copy must run out of space. It is
  // a separate file system, which a plain rename cannot cross.
  testsupport::SmallFileSystem disk(256 << 10);
  // The test is skipped where such a disk cannot be set up.
  if (!disk.error().empty()) GTEST_SKIP() << disk.error();
  const fs::path folder = disk.path() / "导出";
  fs::create_directories(folder);
  const fs::path target = folder / "前门.mp4";
  // With the name already taken, the move has to aim at another one, so the test also covers a
  // partial copy left under a numbered name.
  std::ofstream(target) << "evidence";
  fs::create_directories(path("cache"));
  const std::string native = path("cache/1_2_export.mp4");
  std::ofstream(native) << std::string(1 << 20, 'x');

  auto moved = Bridge::finishBridgeMove(native, target.string());
  ASSERT_FALSE(moved);
  ASSERT_TRUE(moved.error->osError);
  EXPECT_EQ(moved.error->osError->code, ENOSPC) << moved.error->text();
  std::vector<std::string> names;
  // Lists the whole folder, because a leftover could carry a name the test does not know.
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"前门.mp4"}) << "no partial copy under any name";
  EXPECT_EQ(readFileText(target.string()), "evidence");
  // The full 1048576 bytes are still there, so the source must not be deleted before the copy has
  // succeeded.
  EXPECT_EQ(fs::file_size(native), size_t(1) << 20) << "the export stays for its clean-up";
}

}  // namespace
}  // namespace services
