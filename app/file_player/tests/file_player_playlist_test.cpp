// The lists: start-up assembly, stored shapes, appending with free slots, the case of
// letters telling files apart, pickers, folders, open requests and clearing.
#include <algorithm>
#include <atomic>
#include <thread>

#include "core/overlay_messages.h"
#include "file_player/file_player_history_rows.h"
#include "file_player/file_player_picture_cache.h"
#include "file_player/file_player_render_area.h"
#include "file_player_fixture.h"
#include "hanging_file_system.h"

namespace file_player::testing {
namespace {

// Tests here follow one course: seed files and stored values, bring the player up with start() or
// ready() from the base fixture, drive logic_, then compare state(), the stored lists in box_ and
// what the fixture recorded. Seeding of box_ comes before start(), since start-up reads the lists.
// The helpers below turn a missing value into something comparable, so a test can state its
// expectation in one line.
class FilePlayerPlaylistTest : public FilePlayerFixture {
 protected:
  // The base fixture is set up first; the snack frame follows because several tests read
  // core::Snack::isShowing().
  void SetUp() override {
    FilePlayerFixture::SetUp();
    showSnackFrame();
  }

  // A task that yields no value comes back as {"?"}, so the isEmpty() checks below can't pass
  // merely because the append gave no answer.
  QStringList append(const QStringList& candidates, bool verified = false, bool message = true) {
    return testsupport::awaitTask(logic_->playlist().appendPlaylist(candidates, verified, message)).value_or(QStringList{"?"});
  }
  // A key that is absent, or that holds no list, reads as an empty vector; an emptiness check
  // therefore doesn't tell it from a stored empty list.
  std::vector<QString> stored(const char* key) {
    std::vector<QString> list;
    for (const std::string& item : box_->getStringList(key).value_or(std::vector<std::string>{})) {
      list.push_back(QString::fromStdString(item));
    }
    return list;
  }
  // An unset slot becomes a null QString, which Qt compares as equal to "".
  QString slot(int i) { return state().fileSlots[size_t(i)].value_or(QString()); }
};

TEST_F(FilePlayerPlaylistTest, StartUpPutsTheLaunchFilesFirstAndWritesTheListsBack) {
  const QString entry = file("new/entry.mp4");
  const QString kept = file("old/kept.mkv");
  const QString picture = file("old/p.png");
  // Stored as kept, two blanks, entry, picture. Start-up moves entry from fourth to first, keeps
  // it once, and leaves the picture to the image list, so two of the five items remain.
  ASSERT_TRUE(box_->set(FilePlayerPlaylist::kPlaylistKey,
                        core::KvValue(std::vector<std::string>{kept.toStdString(), "", "  ", entry.toStdString(),
                                                               picture.toStdString()})));
  start(entry, {picture});
  EXPECT_EQ(state().playlist.value(), (std::vector<QString>{entry, kept})) << "entry first, duplicates and blanks dropped";
  EXPECT_EQ(state().imagePlaylist.value(), (std::vector<QString>{picture}));
  EXPECT_EQ(slot(0), entry);
  EXPECT_EQ(slot(1), kept);
  EXPECT_EQ(state().selectedFilePath.value(), entry);
  EXPECT_EQ(state().contentMode.value(), FilePlayerContentMode::video);
  EXPECT_EQ(stored(FilePlayerPlaylist::kPlaylistKey), (std::vector<QString>{entry, kept}));
  EXPECT_EQ(stored(FilePlayerPlaylist::kImagePlaylistKey), (std::vector<QString>{picture}));
}

TEST_F(FilePlayerPlaylistTest, StoredShapesThatAreNoListReadAsEmpty) {
  const QString picture = file("p.jpg");
  // One string under the key that otherwise holds a list of strings: it must not turn into a
  // playlist of one entry.
  ASSERT_TRUE(box_->set(FilePlayerPlaylist::kPlaylistKey, core::KvValue(std::string("/v/a.mp4"))));
  // Video is stored here and is also the state's default, so the image mode expected below can
  // only come from the launch picture.
  ASSERT_TRUE(box_->set(FilePlayerPlaylist::kPreferencesKey, core::KvValue(std::string(R"({"contentMode":"video"})"))));
  start(picture);
  EXPECT_TRUE(state().playlist.empty());
  EXPECT_EQ(state().contentMode.value(), FilePlayerContentMode::image) << "an existing picture opens image mode";
}

// Needs a file system that keeps letter case; elsewhere the two file() calls would name one and
// the same file.
TEST_F(FilePlayerPlaylistTest, LetterCaseTellsFilesApartAndEachSlotKeepsItsOwn) {
  const QString lower = file("v/a.mp4");
  const QString upper = file("v/A.mp4");
  ready();
  EXPECT_EQ(append({lower}), QStringList{lower});
  EXPECT_EQ(append({upper}), QStringList{upper}) << "a second file, not a duplicate";
  EXPECT_EQ(state().playlist.size(), 2u);
  EXPECT_EQ(slot(0), lower);
  EXPECT_EQ(slot(1), upper);
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->playback().assignFileToCurrentSlot(lower)));
  // Kept for comparison: slot 1 must get a client of its own, and the count of two below shows
  // that slot 0 still has its client.
  const int64_t first = state().activeClientPtr.value();
  logic_->playback().selectSlot(1);
  bool done = false;
  logic_->playback().assignFileToCurrentSlot(upper).then([&] { done = true; });
  ASSERT_TRUE(runUntil([&] { return done; }, std::chrono::milliseconds(100)));
  EXPECT_NE(state().activeClientPtr.value(), first);
  EXPECT_EQ(QString::fromStdString(*lastArguments("playFileByPath").at(1).GetIf<std::string>()), upper);
  EXPECT_EQ(state().fileClientPtrs.size(), 2u);

  // Once "v/./a.mp4" is normalised, both candidates are the listed lower-case file, so nothing is
  // new and the message appears.
  EXPECT_TRUE(append({lower, QDir(folder_.path()).filePath("v/./a.mp4")}).isEmpty());
  EXPECT_TRUE(core::Snack::isShowing()) << "没有新增可播放文件";
  // Without hiding it first, the message of the previous append would still be up and the silent
  // append could not be judged.
  core::Snack::hide();
  EXPECT_TRUE(append({lower}, false, false).isEmpty());
  EXPECT_FALSE(core::Snack::isShowing());
}

TEST_F(FilePlayerPlaylistTest, AppendingSortsMendsStoredFormsAndFillsFreeSlots) {
  start();
  std::vector<QString> names;
  for (const char* name : {"c.mp4", "A.mp4", "b.mp4"}) names.push_back(file(name));
  // Writes straight to the state, past the normalising: c twice and A in an unresolved form.
  // Appending c again adds nothing new, yet still turns the three entries into A, c and stores
  // that.
  state().playlist.assign({names[0], names[0], QDir(folder_.path()).filePath("x/../A.mp4")});
  EXPECT_TRUE(append({names[0]}).isEmpty());
  EXPECT_EQ(state().playlist.value(), (std::vector<QString>{names[1], names[0]})) << "merged, normalised, sorted";
  EXPECT_EQ(stored(FilePlayerPlaylist::kPlaylistKey), state().playlist.value());

  // Slots 0 to 2 now show c, A and b, though b is not in the playlist. That is why d and e land in
  // slots 3 and 4, and why appending b later extends the list but leaves slot 5 empty.
  for (int i = 0; i < 3; ++i) state().setSlot(i, names[size_t(i)]);
  const QString d = file("d.mp4");
  const QString e = file("e.ts");
  const QString text = file("notes.txt");
  EXPECT_EQ(append({text, d, e}), (QStringList{d, e}));
  EXPECT_EQ(slot(3), d);
  EXPECT_EQ(slot(4), e);
  EXPECT_EQ(append({names[2]}), QStringList{names[2]}) << "new to the list";
  EXPECT_EQ(slot(5), "") << "a file a slot shows takes no second slot";

  // With nine slots taken, a new file can only join the list; no slot gives way to it.
  for (int i = 0; i < 9; ++i) state().setSlot(i, names[0]);
  const QString f = file("f.webm");
  EXPECT_EQ(append({f}), QStringList{f});
  EXPECT_EQ(std::count(state().fileSlots.value().begin(), state().fileSlots.value().end(), std::optional<QString>(f)), 0);
  EXPECT_EQ(state().playlist.value().back(), f);
}

TEST_F(FilePlayerPlaylistTest, PickersAndFoldersAddOnlyPlayableFilesOfTheirOwnFolder) {
  ready();
  const QString one = file("pick/one.mp4");
  filesToPick_ = {one};
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->playlist().openFilesFromPicker()));
  // The same number of entries as videoExtensions() has in the path tests.
  EXPECT_EQ(pickedWith_.second.size(), 11);
  EXPECT_EQ(state().playlist.value(), (std::vector<QString>{one}));
  EXPECT_EQ(state().currentPlayingFile.value(), one) << "the first new file plays in the current slot";

  // Of this folder only A.MP4 adds an entry: the extension check ignores case, notes.txt is no
  // video, inner.mp4 lies a level deeper, and link.mp4 leads to one.mp4, which is already listed.
  const QString video = file("dir/A.MP4");
  file("dir/notes.txt");
  file("dir/sub/inner.mp4");
  ASSERT_TRUE(QFile::link(one, path("dir/link.mp4")));
  folderToPick_ = path("dir");
  bool done = false;
  logic_->playlist().openFolderFromPicker().then([&] { done = true; });
  ASSERT_TRUE(runUntil([&] { return done; }, std::chrono::milliseconds(100)));
  // The folder's file was added later but stands first, because the list is sorted by path and not
  // by time of adding.
  EXPECT_EQ(state().playlist.value(), (std::vector<QString>{video, one}));

  folderToPick_ = path("pick/empty");
  QDir().mkpath(folderToPick_);
  // Clears any message left by the earlier picks, so the one checked below belongs to the empty
  // folder.
  core::Snack::hide();
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->playlist().openFolderFromPicker()));
  EXPECT_TRUE(core::Snack::isShowing()) << "所选文件夹没有可播放文件";
}

TEST_F(FilePlayerPlaylistTest, OpenRequestsPlayInTheFirstFreeSlotOrTheActiveOne) {
  const QString a = file("a.mp4");
  ready(a);
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->playback().playInitialSlots()));
  // Slot 0 plays a already; filling 1 to 3 makes slot 4 the first free one.
  for (int i = 1; i < 4; ++i) state().setSlot(i, a);
  const QString b = file("b.mp4");
  requests_.notify(shell::FilePlayerOpenRequest{b, {}, false});
  // Waits for the switch to end as well as for the file to change, so that the next request
  // doesn't arrive in the middle of a switch.
  ASSERT_TRUE(runUntil([&] { return state().currentPlayingFile.value() == b && !state().isSwitchingPlayback.value(); },
                       std::chrono::milliseconds(100), 200));
  EXPECT_EQ(state().activeSlot.value(), 4);
  EXPECT_EQ(slot(4), b);

  // Slots 5 to 8 close the last gaps. Slot 4 is still active from the request for b, so c takes
  // its place there.
  for (int i = 5; i < 9; ++i) state().setSlot(i, a);
  const QString c = file("c.mp4");
  requests_.notify(shell::FilePlayerOpenRequest{c, {}, false});
  ASSERT_TRUE(runUntil([&] { return state().currentPlayingFile.value() == c && !state().isSwitchingPlayback.value(); },
                       std::chrono::milliseconds(100), 200));
  EXPECT_EQ(slot(4), c) << "no free slot: the active slot's file is replaced";

  const size_t plays = callCount("playFileByPath");
  const QString d = file("d.mp4");
  // path() only builds the name, so gone.mp4 doesn't exist. The request's other file is still
  // appended, which brings the list from a, b, c to four entries.
  requests_.notify(shell::FilePlayerOpenRequest{path("gone.mp4"), {d}, false});
  ASSERT_TRUE(runUntil([&] { return state().playlist.size() == 4; }));
  EXPECT_EQ(callCount("playFileByPath"), plays) << "a missing entry plays nothing";
  requests_.notify(shell::FilePlayerOpenRequest{{}, {}, true});
  QCoreApplication::processEvents();
  EXPECT_EQ(state().playlist.size(), 4u);
}

// Files on a network share that stopped answering: every question to the file system
// (links, existence, folders, pictures) waits off the UI thread, so the window goes on;
// once the share fails, each question ends as for a missing file.
TEST_F(FilePlayerPlaylistTest, AShareThatStoppedAnsweringNeverHoldsTheWindow) {
  testsupport::HangingFileSystem share;
  // Where the hanging share can't be set up, the test is skipped and not failed.
  if (!share.error().empty()) GTEST_SKIP() << share.error();
  // Both flags are shared between the test's thread and the watchdog, hence atomic.
  std::atomic<bool> done{false};
  std::atomic<bool> released{false};
  // Should the window wait for the share, this frees it after a while: the test fails.
  std::thread watchdog([&] {
    // Up to 300 waits of 100 ms, about 30 seconds; the loop ends early once done is set.
    for (int i = 0; i < 300 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Becomes true only when the time ran out. release() is then called in either case, so
    // together with the call in the test body it has to bear two calls, from two threads.
    released = !done;
    share.release();
  });
  const QString local = file("v/local.mp4");
  const QString clip = QString::fromStdString((share.path() / "clip.mp4").string());
  const QString shot = QString::fromStdString((share.path() / "shot.jpg").string());
  start(local, {clip, shot});
  // One entry for each track() call below; the size must grow with them, as the index isn't
  // checked.
  std::vector<bool> finished(5, false);
  int next = 0;
  const auto track = [&](QCoro::Task<void>&& task) {
    const int index = next++;
    // index is copied because next moves on, while finished is held by reference and must outlive
    // the tasks.
    std::move(task).then([&finished, index] { finished[size_t(index)] = true; });
  };
  track(logic_->playback().assignFileToCurrentSlot(clip));
  track(logic_->images().selectImage(shot));
  track(logic_->deletion().deleteFileFromDisk(clip));
  track(logic_->playlist().openFileLocation(clip));
  track(logic_->playlist().handleExternalOpenRequest(shell::FilePlayerOpenRequest{shot, {clip}, false}));
  FilePlayerPictureArea viewer(*logic_);
  state().selectedImagePath.set(shot);
  FilePlayerCoverBox cover(false);
  cover.show(shot, shot + "-0", true);
  // A question asked directly on this thread would block here or in the calls above until the
  // watchdog steps in, and released would then be true.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_FALSE(released) << "the window waited for the share";
  // No answer yet means loading; unreadable is expected only after the share has failed.
  EXPECT_EQ(viewer.shows(), FilePlayerPictureArea::Shows::loading);
  EXPECT_FALSE(cover.hasPicture());

  done = true;
  share.release();
  // No ASSERT stands between the thread's start and this join: returning early would destroy a
  // joinable std::thread, which ends the process.
  watchdog.join();
  const auto oneMs = std::chrono::milliseconds(1);
  ASSERT_TRUE(runUntil([&] { return std::all_of(finished.begin(), finished.end(), [](bool f) { return f; }); }, oneMs,
                       4000));
  ASSERT_TRUE(runUntil([&] { return viewer.shows() == FilePlayerPictureArea::Shows::unreadable; }, oneMs));
  EXPECT_TRUE(runUntil([&] { return logic_->playlist().isPathMissingForList(clip); }, oneMs));
  EXPECT_EQ(state().selectedImagePath.value(), shot) << "set before; the missing picture leaves it";
  EXPECT_EQ(callCount("playFileByPath"), 0u);
  EXPECT_TRUE(QFileInfo::exists(local));
}

TEST_F(FilePlayerPlaylistTest, RecordsAnswerFromTheirLastTestAndClearingKeepsPictures) {
  const QString video = file("v.mp4");
  const QString picture = file("p.png");
  start(video, {picture});
  const QString gone = path("gone.mp4");
  // The list's view reads the record alone, so a path without a test counts as present;
  // isPathMissing below does find out.
  EXPECT_FALSE(logic_->playlist().isPathMissingForList(gone)) << "never tested";
  EXPECT_EQ(testsupport::awaitTask(logic_->playlist().isPathMissing(gone)), std::optional<bool>(true));
  // Untested, so the extension alone decides, whatever its case. After the refresh, a known
  // missing file is no longer playable.
  EXPECT_TRUE(logic_->playback().isPathPlayableForList(path("GONE.MP4")));
  EXPECT_FALSE(logic_->playback().isPathPlayableForList(path("notes.txt")));
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->playlist().refreshRecordAvailability({gone, video})));
  EXPECT_TRUE(logic_->playlist().isPathMissingForList(gone));
  EXPECT_FALSE(logic_->playback().isPathPlayableForList(gone));
  EXPECT_EQ(logic_->playlist().recordOf(video)->exists, true);

  // The video launched above makes video the current mode: its list, record and stored copy go,
  // the picture's stay.
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->playlist().clearCurrentModeRecords()));
  EXPECT_TRUE(state().playlist.empty());
  EXPECT_EQ(state().imagePlaylist.value(), (std::vector<QString>{picture}));
  EXPECT_NE(logic_->playlist().recordOf(picture), nullptr);
  EXPECT_EQ(logic_->playlist().recordOf(video), nullptr);
  EXPECT_TRUE(stored(FilePlayerPlaylist::kPlaylistKey).empty());
}

TEST_F(FilePlayerPlaylistTest, RevealingAFileNeedsItsFolder) {
  start();
  const QString a = file("a.mp4");
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->playlist().openFileLocation(a)));
  EXPECT_EQ(revealed_, QStringList{a});
  // The parent folder is missing too, so nothing is revealed and a message appears; the blank path
  // below reveals nothing either.
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->playlist().openFileLocation(path("nowhere/x.mp4"))));
  EXPECT_EQ(revealed_.size(), 1) << "文件夹不存在";
  EXPECT_TRUE(core::Snack::isShowing());
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->playlist().openFileLocation("  ")));
  EXPECT_EQ(revealed_.size(), 1);
}

}  // namespace
}  // namespace file_player::testing
