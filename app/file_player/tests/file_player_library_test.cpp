// The library of the file player: durations (sources, writes, restore, the ".kq"
// correction), covers (names, taking, replacing, restore, what may be deleted), the
// history list, deletion and the picture walk.
#include <QApplication>
#include <QLabel>
#include <fcntl.h>
#include <linux/fs.h>
#include <nlohmann/json.hpp>
#include <sys/ioctl.h>
#include <unistd.h>

#include "core/coro.h"
#include "core/overlay_messages.h"
#include "file_player_fixture.h"

namespace file_player::testing {
namespace {

using std::chrono::milliseconds;

// Shows a window for messages during set-up, so failures reported as snack text can be read back.
// library() and covers() go through logic_ and need start() or ready() first.
class FilePlayerLibraryTest : public FilePlayerFixture {
 protected:
  void SetUp() override {
    FilePlayerFixture::SetUp();
    showSnackFrame();
  }
  nlohmann::json storedMap(const char* key) {
    const auto text = box_->getString(key);
    return text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
  }
  std::vector<QString> listed() { return state().playlist.value(); }
  // Runs a task to its end, moving the fake clock past its yields.
  bool finish(QCoro::Task<void>&& task) {
    // The flag is shared with the continuation, which may run after runUntil() has given up and
    // this frame is gone. The limit is the default 400 turns, here 400 ms of fake time.
    auto done = std::make_shared<bool>(false);
    std::move(task).then([done] { *done = true; });
    return runUntil([done] { return *done; }, milliseconds(1));
  }
  FilePlayerLibrary& library() { return logic_->library(); }
  FilePlayerCovers& covers() { return logic_->covers(); }
};

// Durations.

TEST_F(FilePlayerLibraryTest, DurationSourcesAreTriedInOrderAndOnlyWhileNoneWasFound) {
  // A missing value in a row makes that method fail, and asked lists the expected calls in order,
  // so a source tried too early or too often fails the row.
  struct Row {
    const char* name;
    std::optional<EncodableValue> attribute, kq, probe;
    int expected;
    std::vector<std::string> asked;
  };
  // "42" is taken from the attribute at once; "x" and "0" do not count as lengths, so the next
  // source is asked. The ".mp4" rows go straight to the media probe, skipping the ".kq"
  // computation. Fractions are dropped: 9.8 gives 9 and 3.2 gives 3. For e.mp4 both sources fail,
  // which leaves no length, read here as 0.
  const std::vector<Row> rows{
      {"a.kq", EncodableValue("42"), EncodableValue(int64_t(7)), EncodableValue(9.0), 42, {"getFileAttribute"}},
      {"b.kq", EncodableValue("x"), EncodableValue(int64_t(7)), EncodableValue(9.0), 7,
       {"getFileAttribute", "computeKqFileDurationSeconds"}},
      {"c.mp4", std::nullopt, EncodableValue(int64_t(7)), EncodableValue(9.8), 9,
       {"getFileAttribute", "getMediaDurationSeconds"}},
      {"d.kq", EncodableValue("0"), std::nullopt, EncodableValue(3.2), 3,
       {"getFileAttribute", "computeKqFileDurationSeconds", "getMediaDurationSeconds"}},
      {"e.mp4", std::nullopt, std::nullopt, std::nullopt, 0,
       {"getFileAttribute", "getMediaDurationSeconds"}},
  };
  start();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    channel_.clear();
    for (const auto& [method, value] : {std::pair{"getFileAttribute", row.attribute}, {"computeKqFileDurationSeconds", row.kq},
                                        {"getMediaDurationSeconds", row.probe}}) {
      if (value) channel_.answer(method, *value); else channel_.fail(method, "NONE");
    }
    const QString file = this->file(row.name);
    ASSERT_TRUE(testsupport::awaitTaskVoid(library().refreshDurationForFile(file)));
    std::vector<std::string> asked;
    for (const auto& call : channel_.calls()) asked.push_back(call.method);
    EXPECT_EQ(asked, row.asked);
    EXPECT_EQ(library().durationSecondsForFile(file).value_or(0), row.expected);
  }
  // A length the player reports replaces a known one; the other sources never do.
  const QString known = path("a.kq");
  // a.kq already has 42 seconds, so a plain refresh asks the channel nothing.
  channel_.clear();
  ASSERT_TRUE(testsupport::awaitTaskVoid(library().refreshDurationForFile(known)));
  EXPECT_TRUE(channel_.calls().empty());
  // The second argument is the length the player reports: 61 seconds replace the 42 found above
  // and read as "01:01".
  ASSERT_TRUE(testsupport::awaitTaskVoid(library().refreshDurationForFile(known, 61)));
  EXPECT_EQ(library().durationSecondsForFile(known), 61);
  EXPECT_EQ(library().durationTextForFile(known), QStringLiteral("01:01"));
}

TEST_F(FilePlayerLibraryTest, TwentyDurationsWithinTheDelayAreWrittenOnce) {
  channel_.answer("getFileAttribute", EncodableValue("12"));
  start();
  QStringList files;
  for (int i = 0; i < 20; ++i) files << file(QStringLiteral("v/%1.mp4").arg(i));
  ASSERT_TRUE(finish(library().loadDurationsNow(files)));
  // The lengths are in the state at once, while the stored map waits for the burst to end: 349 ms
  // after loading finished nothing is written, and the loop below moves on by 1 ms a turn until it
  // is.
  EXPECT_EQ(state().durationSecondsMap.value().size(), 20u);
  clock_.advance(milliseconds(349));
  QCoreApplication::processEvents();
  EXPECT_FALSE(box_->getString(FilePlayerLibrary::kDurationsKey)) << "written before the burst settled";
  ASSERT_TRUE(runUntil([&] { return box_->getString(FilePlayerLibrary::kDurationsKey).has_value(); }, milliseconds(1)));
  EXPECT_EQ(storedMap(FilePlayerLibrary::kDurationsKey).size(), 20u);
  EXPECT_EQ(library().pendingDurationCount(), 0u);
}

TEST_F(FilePlayerLibraryTest, AFailedProbeLeavesNoFileMarkedAsBeingProbed) {
  channel_.answer("getFileAttribute", EncodableValue("5"));
  start();
  QStringList files;
  for (int i = 0; i < 10; ++i) files << file(QStringLiteral("v/%1.mp4").arg(i));
  // A listener that throws for the second file makes its probe fail.
  auto failing = state().durationSecondsMap.listen([&](const auto& map) {
    if (map.size() == 2) throw std::runtime_error("listener failed");
  });
  bool failed = false;
  // The closure is a named variable that lives until finish() returns; the coroutine uses its
  // captures after suspending, and a temporary closure would be gone by then.
  auto loading = [&]() -> QCoro::Task<void> {
    try {
      co_await library().loadDurationsNow(files);
    } catch (const std::runtime_error&) {
      failed = true;
    }
  };
  ASSERT_TRUE(finish(loading()));
  EXPECT_TRUE(failed);
  EXPECT_LT(state().durationSecondsMap.value().size(), 10u);
  // A mark left behind would make the later request pass over that file as already under way, so
  // the failure path has to clear the marks too.
  EXPECT_EQ(library().pendingDurationCount(), 0u);
  failing = {};
  // The files not probed are probed at the next request.
  ASSERT_TRUE(finish(library().loadDurationsNow(files)));
  EXPECT_EQ(state().durationSecondsMap.value().size(), 10u);
}

TEST_F(FilePlayerLibraryTest, RestoredDurationsSkipFilesOutsideThePlaylistAndOtherTypes) {
  const QString listedFile = file("v/a.mp4");
  const QString listedText = file("v/b.mp4");
  const QString other = file("v/c.mp4");
  const QString picture = file("v/d.jpg");
  // Of the five entries two survive: the number 30 and the text "45" are both accepted as seconds.
  // c.mp4 is not in the stored playlist, d.jpg is a picture and not in it either, and the last has
  // no path.
  const nlohmann::json stored{{listedFile.toStdString(), 30}, {listedText.toStdString(), "45"},
                              {other.toStdString(), 9}, {picture.toStdString(), 9}, {"", 3}};
  ASSERT_TRUE(box_->set(FilePlayerLibrary::kDurationsKey, core::KvValue(stored.dump())));
  ASSERT_TRUE(box_->set(FilePlayerPlaylist::kPlaylistKey,
                        core::KvValue(std::vector<std::string>{listedFile.toStdString(), listedText.toStdString()})));
  start();
  EXPECT_EQ(state().durationSecondsMap.value(), (std::map<QString, int>{{listedFile, 30}, {listedText, 45}}));
  EXPECT_EQ(library().durationTextForFile(listedText), QStringLiteral("00:45"));
}

TEST_F(FilePlayerLibraryTest, AKqRecordingTakesItsPlayedLengthAndWritesItToTheFile) {
  channel_.answer("getFileAttribute", EncodableValue("3"));
  channel_.answer("setFileAttribute", EncodableValue(true));
  const QString recording = file("rec/x.kq");
  start(recording);
  // The attribute gives 3 seconds first, so the played length of 5 differs and is both kept in the
  // state and written to the file as the text "5".
  ASSERT_TRUE(testsupport::awaitTaskVoid(library().refreshDurationForFile(recording)));
  ASSERT_EQ(library().durationSecondsForFile(recording), 3);
  ASSERT_TRUE(testsupport::awaitTaskVoid(library().correctKqDurationFromPlayback(recording, 5)));
  EXPECT_EQ(library().durationSecondsForFile(recording), 5);
  EXPECT_EQ(lastArguments("setFileAttribute"),
            (EncodableList{EncodableValue(recording.toStdString()), EncodableValue("duration"), EncodableValue("5")}));
  // The same length again writes nothing.
  ASSERT_TRUE(testsupport::awaitTaskVoid(library().correctKqDurationFromPlayback(recording, 5)));
  EXPECT_EQ(callCount("setFileAttribute"), 1u);
}

// Covers.

TEST_F(FilePlayerLibraryTest, CoverNamesFollowTheSignedHashOfTheKey) {
  // The hash is a signed number in hexadecimal, padded on the left to 16 characters with the minus
  // sign counted. "/v/c.mp4" has a minus and 15 digits, so nothing is added; "/v/404.mp4" has a
  // minus and 14 digits, so one 0 goes in front of the sign; "ab" has 15 digits and also gets one.
  EXPECT_EQ(FilePlayerCovers::stablePathHash(""), "-340d631b7bdddcdb");
  EXPECT_EQ(FilePlayerCovers::stablePathHash("/v/a.mp4"), "2f0bb92ef4f342b5");
  EXPECT_EQ(FilePlayerCovers::stablePathHash("/v/c.mp4"), "-bef4fd418c9edf1");
  EXPECT_EQ(FilePlayerCovers::stablePathHash("ab"), "089c4407b545986a");
  EXPECT_EQ(FilePlayerCovers::stablePathHash("/v/404.mp4"), "0-d458ec61d24b3a");  // padded with the "-" inside
  start();
  const QString cover = covers().coverFileForPath(path("v/a.mp4"));
  EXPECT_EQ(cover, covers().coverFileForPath(path("v/a.mp4")));
  EXPECT_TRUE(QFileInfo(covers().coverFolder()).isDir());
  EXPECT_TRUE(covers().isOwnCoverFile(cover));
  // The temporary and backup names used during a swap count as own files too, so leftovers of them
  // may be deleted.
  EXPECT_TRUE(covers().isOwnCoverFile(cover + ".tmp.jpg"));
  EXPECT_TRUE(covers().isOwnCoverFile(cover + ".bak.jpg"));
  const QDir folder(covers().coverFolder());
  for (const char* name : {"cover_0-d458ec61d24b3a.jpg", "cover_-340d631b7bdddcdb.jpg", "cover_089c4407b545986a.jpg"})
    EXPECT_TRUE(covers().isOwnCoverFile(folder.filePath(QString::fromLatin1(name)))) << name;
  // The first is too short, the second has a second minus sign and the third has 17 digits.
  for (const char* name : {"cover_1.jpg", "cover_0-1-2.jpg", "cover_089c4407b545986a0.jpg"})
    EXPECT_FALSE(covers().isOwnCoverFile(folder.filePath(QString::fromLatin1(name)))) << name;
  // The right form of name is not enough: the file must lie in the cover folder. The last path
  // starts there but leaves it through "..".
  EXPECT_FALSE(covers().isOwnCoverFile(path("cover_0000000000000001.jpg")));
  EXPECT_FALSE(covers().isOwnCoverFile(QDir(covers().coverFolder()).filePath("notes.jpg")));
  EXPECT_FALSE(covers().isOwnCoverFile(QDir(covers().coverFolder()).filePath("../cover_1.jpg")));
}

class FilePlayerCoverTest : public FilePlayerLibraryTest {
 protected:
  // A playing file: handle h shows texture 501 in slot 0.
  int64_t playing(const QString& video) {
    ready(video);
    bool done = false;
    logic_->playback().playFileInSlot(0, video).then([&] { done = true; });
    EXPECT_TRUE(runUntil([&] { return done; }, milliseconds(100)));
    const int64_t client = state().activeClientPtr.value();
    playOk(client, 501, 0);
    return client;
  }
  // Writes the picture the player was asked for, as the player would.
  bool answerSnapshot(const QByteArray& bytes) {
    // Waits for a snapshot request and takes the target path from its argument 3. A request not
    // yet made or a file that cannot be opened returns false, so the next turn tries again until
    // the limit.
    return runUntil([&] {
      const auto calls = channel_.callsOf("snapshot");
      if (calls.empty()) return false;
      const auto* list = calls.back().arguments.GetIf<EncodableList>();
      const auto* where = list && list->size() > 3 ? (*list)[3].GetIf<std::string>() : nullptr;
      if (where == nullptr) return false;
      QFile out(QString::fromStdString(*where));
      if (!out.open(QIODevice::WriteOnly)) return false;
      out.write(bytes);
      return true;
    }, milliseconds(10));
  }
};

TEST_F(FilePlayerCoverTest, ACoverIsTakenAfterItsDelayAndReplacesThePreviousOne) {
  channel_.answer("snapshot", EncodableValue(true));
  const QString video = file("v/a.mp4");
  const int64_t client = playing(video);
  const QString cover = covers().coverFileForPath(video);
  // The request comes only after a delay, so the clock has to be moved; steps of 100 ms over 400
  // turns give it up to 40 seconds.
  EXPECT_TRUE(runUntil([&] { return callCount("snapshot") > 0; }, milliseconds(100)));
  EXPECT_EQ(lastArguments("snapshot")[1], EncodableValue(int32_t(1)));
  EXPECT_EQ(lastArguments("snapshot")[4], EncodableValue(0.35));
  // The player's answer of true does not bring the picture by itself; the file written here is
  // what lets the waiting cover task go on to the swap.
  ASSERT_TRUE(answerSnapshot("first"));
  ASSERT_TRUE(runUntil([&] { return state().coverMap.find(video) != nullptr; }, milliseconds(10)));
  EXPECT_EQ(*state().coverMap.find(video), cover);
  EXPECT_EQ(covers().coverPathForFile(video), cover);
  const int tick = covers().coverRefreshTickForFile(video);
  EXPECT_FALSE(QFileInfo::exists(cover + ".tmp.jpg"));
  EXPECT_EQ(storedMap(FilePlayerCovers::kCoversKey)[video.toStdString()], cover.toStdString());

  // A snapshot that never comes leaves the previous cover and no temporary file.
  channel_.clear();
  bool done = false;
  // No file is written this time, so the task has to end by its own waiting limit; 50 ms a turn
  // gives it up to 20 seconds. Earlier calls were cleared so that the one new request can be
  // counted.
  covers().updateFromPlayer(client, video, std::nullopt).then([&done] { done = true; });
  ASSERT_TRUE(runUntil([&] { return done; }, milliseconds(50)));
  EXPECT_EQ(callCount("snapshot"), 1u);
  EXPECT_FALSE(QFileInfo::exists(cover + ".tmp.jpg"));
  QFile kept(cover);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "first");
  EXPECT_EQ(covers().coverRefreshTickForFile(video), tick);
}

TEST_F(FilePlayerCoverTest, ARecordingPlayedPastItsStoredLengthKeepsThePlayedLength) {
  channel_.answer("getFileAttribute", EncodableValue("3"));
  channel_.answer("setFileAttribute", EncodableValue(true));
  const QString recording = file("rec/x.kq");
  const int64_t client = playing(recording);
  ASSERT_TRUE(runUntil([&] { return state().currentDurationSeconds.value() == 3; }, milliseconds(10)));
  const auto started = clock_.monotonic();
  // 5300 ms in steps of 50 take 106 turns, well within the 2000 allowed. Playback thus runs past
  // the stored 3 seconds by more than two.
  ASSERT_TRUE(runUntil([&] { return clock_.monotonic() - started >= milliseconds(5300); }, milliseconds(50), 2000));
  EXPECT_EQ(state().currentProgressSeconds.value(), 3) << "the shown time stops at the stored length";
  // The end of the file brings the correction: 5.3 seconds played become 5 whole seconds, which
  // replace the 3 in the state and in the file's attribute.
  endOf(client, playedPath());
  ASSERT_TRUE(runUntil([&] { return callCount("setFileAttribute") == 1; }, milliseconds(10)));
  EXPECT_EQ(library().durationSecondsForFile(recording), 5);
  EXPECT_EQ(lastArguments("setFileAttribute")[2], EncodableValue("5"));
}

TEST_F(FilePlayerLibraryTest, AFailedSwapPutsThePreviousCoverBack) {
  start();
  const QString cover = covers().coverFileForPath(path("v/a.mp4"));
  QFile previous(cover);
  ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
  previous.write("previous");
  previous.close();
  // The new picture cannot be renamed: it is not there.
  EXPECT_FALSE(FilePlayerCovers::replaceCoverFile(cover + ".tmp.jpg", cover));
  QFile back(cover);
  ASSERT_TRUE(back.open(QIODevice::ReadOnly));
  EXPECT_EQ(back.readAll(), "previous");
  EXPECT_FALSE(QFileInfo::exists(cover + ".bak.jpg"));
  // A swap that works leaves the new picture and no backup.
  QFile fresh(cover + ".tmp.jpg");
  ASSERT_TRUE(fresh.open(QIODevice::WriteOnly));
  fresh.write("new");
  fresh.close();
  EXPECT_TRUE(FilePlayerCovers::replaceCoverFile(cover + ".tmp.jpg", cover));
  QFile now(cover);
  ASSERT_TRUE(now.open(QIODevice::ReadOnly));
  EXPECT_EQ(now.readAll(), "new");
  EXPECT_FALSE(QFileInfo::exists(cover + ".bak.jpg"));
}

TEST_F(FilePlayerLibraryTest, RestoredCoversAreCheckedAndOnlyCoverFilesAreEverDeleted) {
  const QString a = file("v/a.mp4");
  const QString b = file("v/b.mp4");
  const QString c = file("v/c.mp4");
  const QString precious = file("documents/thesis.jpg");
  QDir().mkpath(path("covers"));
  const QString aCover = QDir(path("covers")).filePath("cover_" + FilePlayerCovers::stablePathHash(a) + ".jpg");
  QFile cover(aCover);
  ASSERT_TRUE(cover.open(QIODevice::WriteOnly));
  cover.write("jpg");
  cover.close();
  const QString missing = QDir(path("covers")).filePath("cover_00000000000000ff.jpg");
  // The three entries differ in what they point to: a has its cover, b names one that does not
  // exist, and c names a picture outside the cover folder.
  const nlohmann::json stored{{a.toStdString(), aCover.toStdString()},
                              {b.toStdString(), missing.toStdString()},
                              {c.toStdString(), precious.toStdString()}};  // an edited entry
  ASSERT_TRUE(box_->set(FilePlayerCovers::kCoversKey, core::KvValue(stored.dump())));
  ASSERT_TRUE(box_->set(FilePlayerPlaylist::kPlaylistKey,
                        core::KvValue(std::vector<std::string>{a.toStdString(), b.toStdString(), c.toStdString()})));
  start();
  // The check may finish after start() returns, so its result is waited for: first the entry
  // leaves the state, then the stored map is rewritten.
  ASSERT_TRUE(runUntil([&] { return state().coverMap.find(b) == nullptr; }));
  EXPECT_EQ(covers().coverPathForFile(a), aCover);
  EXPECT_EQ(covers().coverPathForFile(b), std::nullopt);
  ASSERT_TRUE(runUntil([&] { return !storedMap(FilePlayerCovers::kCoversKey).contains(b.toStdString()); }));
  EXPECT_TRUE(storedMap(FilePlayerCovers::kCoversKey).contains(a.toStdString()));

  // Deleting the record drops the entry of c, but the file it names has no cover name and lies
  // elsewhere, so it is left on the disk.
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->deletion().deletePlaylistRecord(c)));
  EXPECT_TRUE(QFileInfo::exists(precious)) << "a cover entry naming another file";
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->playlist().clearPlaylistRecords()));
  EXPECT_FALSE(QFileInfo::exists(aCover));
  EXPECT_TRUE(QFileInfo::exists(precious));
  EXPECT_TRUE(state().coverMap.value().empty());
}

// The history list.

struct HistoryCase {
  const char* name;
  std::vector<std::pair<QString, int>> folders;  // folder, files in it
  FilePlayerHistoryGroupMode mode;
  std::set<int> folded;  // group indexes
  int loads;             // load-more presses
  // The entries, shortened: "g<count>" a group, "f<n>" n files in a row, "m" load more.
  std::vector<QString> expected;
};

QString shape(const std::vector<FilePlayerHistoryEntry>& entries) {
  // Counts files until another kind of entry or the end comes: a heading of 80, 80 files and a
  // load-more entry read "g80 f80 m". The last flush is needed for lists that end in files.
  QStringList parts;
  int files = 0;
  auto flush = [&] {
    if (files) parts << QStringLiteral("f%1").arg(files);
    files = 0;
  };
  for (const auto& entry : entries) {
    if (entry.kind == FilePlayerHistoryEntryKind::file) {
      ++files;
      continue;
    }
    flush();
    parts << (entry.kind == FilePlayerHistoryEntryKind::group ? QStringLiteral("g%1").arg(entry.count) : QStringLiteral("m"));
  }
  flush();
  return parts.join(' ');
}

TEST_F(FilePlayerLibraryTest, HistoryEntriesShareOneBudgetAndListAtMostOneLoadMoreLast) {
  using M = FilePlayerHistoryGroupMode;
  // The budget is 100 files a page and headings do not use it: two open folders of 80 show 80 +
  // 20, then load more. Folded files use none of it, so with the first folder folded the second
  // shows its 80. With exactly 100 shown, load more appears only if an open group still has files;
  // the heading of that group is then not listed yet. Two presses raise 100 to 300, enough for
  // 250.
  const std::vector<HistoryCase> cases{
      {"250 files", {{"/v", 250}}, M::none, {}, 0, {"f100 m"}},
      {"250 files, one more page", {{"/v", 250}}, M::none, {}, 1, {"f200 m"}},
      {"250 files, all pages", {{"/v", 250}}, M::none, {}, 2, {"f250"}},
      {"two folders of 80", {{"/a", 80}, {"/b", 80}}, M::folder, {}, 0, {"g80 f80 g80 f20 m"}},
      {"second folded", {{"/a", 80}, {"/b", 80}}, M::folder, {1}, 0, {"g80 f80 g80"}},
      {"first folded", {{"/a", 80}, {"/b", 80}}, M::folder, {0}, 0, {"g80 g80 f80"}},
      {"exactly 100, the rest folded", {{"/a", 100}, {"/b", 5}, {"/c", 5}}, M::folder, {1, 2}, 0, {"g100 f100 g5 g5"}},
      {"exactly 100, the next open", {{"/a", 100}, {"/b", 5}}, M::folder, {}, 0, {"g100 f100 m"}},
      {"nothing", {}, M::folder, {}, 0, {""}},
  };
  start();
  for (const HistoryCase& row : cases) {
    SCOPED_TRACE(row.name);
    std::vector<QString> list;
    for (const auto& [folder, count] : row.folders) {
      // Zero-padded numbers, such as f007, keep the order by name equal to the order by number.
      for (int i = 0; i < count; ++i) list.push_back(folder + QStringLiteral("/f%1.mp4").arg(i, 3, 10, QLatin1Char('0')));
    }
    state().playlist.assign(list);
    state().historyGroupMode.set(row.mode);
    // Set back for each row, because loadMore() in an earlier row may have raised it.
    state().historyVisibleCount.set(100);
    std::set<QString> folded;
    for (const int g : row.folded) folded.insert(logic_->history().groupKeyForPath(row.folders[size_t(g)].first + "/x.mp4", row.mode));
    state().collapsedHistoryGroupKeys.set(folded);
    for (int i = 0; i < row.loads; ++i) logic_->history().loadMore();
    EXPECT_EQ(shape(logic_->history().historyListEntries(FilePlayerContentMode::video)), row.expected.front());
  }
}

TEST_F(FilePlayerLibraryTest, HistorySearchGroupingAndDisksFollowTheirRules) {
  start();
  FilePlayerHistory& history = logic_->history();
  // /media/usb is a plain text prefix of /media/usb2, which makes the pair a test of where a mount
  // point ends.
  history.setMountPoints({"/", "/media/usb", "/media/usb2"});
  state().playlist.assign({"/C/Videos/a.mp4", "/C/Videos/b.kq", "/media/usb/x/c.mp4", "/media/usb2/d.MP4"});
  auto files = [&] {
    QStringList paths;
    for (const auto& entry : history.historyListEntries(FilePlayerContentMode::video)) {
      if (entry.path) paths << *entry.path;
    }
    return paths;
  };
  // The query is applied once typing pauses, against the lower-cased path and name.
  state().historyVisibleCount.set(300);
  history.setSearchQuery("videos/a");
  // At 219 ms the four files are still listed, so the query has not been applied; the loop then
  // goes on by 1 ms a turn. "videos/a" matches "/C/Videos/a.mp4" because case is ignored.
  clock_.advance(milliseconds(219));
  EXPECT_EQ(files().size(), 4);
  ASSERT_TRUE(runUntil([&] { return files() == QStringList{"/C/Videos/a.mp4"}; }, milliseconds(1)));
  EXPECT_EQ(state().historyVisibleCount.value(), 100);
  // A backslash is not taken as a path separator, so nothing matches; a query of spaces counts as
  // empty and brings the four files back.
  history.setSearchQuery("videos\\a");
  ASSERT_TRUE(runUntil([&] { return files().isEmpty(); }, milliseconds(1)));
  history.setSearchQuery("   ");
  ASSERT_TRUE(runUntil([&] { return files().size() == 4; }, milliseconds(1)));
  EXPECT_EQ(state().historySearchQuery.value(), QString());

  // Disks are the mount points that hold the files, the longest first.
  history.setGroupMode(FilePlayerHistoryGroupMode::disk);
  QStringList groups;
  for (const auto& entry : history.historyListEntries(FilePlayerContentMode::video)) {
    if (entry.kind == FilePlayerHistoryEntryKind::group) groups << *entry.groupKey + "=" + *entry.label;
  }
  // d.MP4 is grouped under /media/usb2 and not /media/usb, since a match has to end at a folder
  // boundary. Both files in /C fall to "/".
  EXPECT_EQ(groups, (QStringList{"disk:/=/", "disk:/media/usb=/media/usb", "disk:/media/usb2=/media/usb2"}));
  EXPECT_EQ(history.groupKeyForPath("/C/Videos/a.mp4", FilePlayerHistoryGroupMode::folder), "folder:/C/Videos");
  // The type key is lower case, so MP4 and mp4 share a group, while the label is upper case.
  EXPECT_EQ(history.groupKeyForPath("/media/usb2/d.MP4", FilePlayerHistoryGroupMode::type), "type:mp4");
  EXPECT_EQ(history.groupLabelForPath("/media/usb2/d.MP4", FilePlayerHistoryGroupMode::type), "MP4");
  history.setMountPoints({});
  EXPECT_EQ(history.groupKeyForPath("/C/a.mp4", FilePlayerHistoryGroupMode::disk), "disk:本地文件");

  // A change of grouping unfolds every group and goes back to the first page.
  history.toggleGroup("folder:/C/Videos");
  // One group is folded and the count raised to have something to reset; setGroupMode() clears
  // both, since the keys belong to the grouping they were made for.
  history.loadMore();
  history.setGroupMode(FilePlayerHistoryGroupMode::folder);
  EXPECT_TRUE(state().collapsedHistoryGroupKeys.value().empty());
  EXPECT_EQ(state().historyVisibleCount.value(), 100);
  history.toggleGroup("folder:/C/Videos");
  EXPECT_EQ(state().collapsedHistoryGroupKeys.value(), std::set<QString>{"folder:/C/Videos"});
  history.toggleGroup("folder:/C/Videos");
  EXPECT_TRUE(state().collapsedHistoryGroupKeys.value().empty());
}

TEST(FilePlayerMountTable, MountPointsAreReadWithTheirEscapes) {
  // In this table the mount point is the fifth field, and a space inside it is written as the
  // octal escape 040 after a backslash.
  const QByteArray table =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "40 22 8:17 / /media/my\\040disk rw - vfat /dev/sdb1 rw\n"
      "41 22 8:18 / /media/my rw - vfat /dev/sdb2 rw\n";
  const auto points = parseMountPoints(table);
  EXPECT_EQ(points, (std::vector<QString>{"/", "/media/my disk", "/media/my"}));
  EXPECT_EQ(mountPointOf("/media/my disk/a.mp4", points), "/media/my disk");
  // /media/mydata begins with the text /media/my but is not inside it, so the root is the answer.
  // A relative path lies under no mount point and gives an empty string.
  EXPECT_EQ(mountPointOf("/media/mydata/a.mp4", points), "/");
  EXPECT_EQ(mountPointOf("relative.mp4", points), "");
}

// Deletion.

TEST(FilePlayerDeleteOrder, StoredOrdersAreReadAsBothActionsOnce) {
  using A = FilePlayerDeleteAction;
  // Unknown names and repeats are dropped, then the missing actions are added in the default
  // order. {"1", "DeleteFile"} holds no known name, as case counts, and so gives the default;
  // {"deleteFile"} gets deleteRecord added.
  const std::vector<std::pair<std::vector<QString>, std::vector<A>>> rows{
      {{}, {A::deleteRecord, A::deleteFile}},
      {{"deleteFile"}, {A::deleteFile, A::deleteRecord}},
      {{"deleteFile", "deleteFile", "nothing"}, {A::deleteFile, A::deleteRecord}},
      {{"deleteRecord", "deleteFile"}, {A::deleteRecord, A::deleteFile}},
      {{"1", "DeleteFile"}, {A::deleteRecord, A::deleteFile}},
  };
  for (const auto& [names, order] : rows) EXPECT_EQ(FilePlayerDeletion::normalizeDeleteActionOrder(names), order);
}

TEST_F(FilePlayerLibraryTest, MovingAnActionUpMakesItPrimaryAndIsStored) {
  using A = FilePlayerDeleteAction;
  start();
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->deletion().moveDeleteActionUp(A::deleteRecord)));
  EXPECT_EQ(state().deleteActionOrder.value(), (std::vector<A>{A::deleteRecord, A::deleteFile}));
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->deletion().moveDeleteActionUp(A::deleteFile)));
  EXPECT_EQ(state().deleteActionOrder.value(), (std::vector<A>{A::deleteFile, A::deleteRecord}));
  // Read from the stored text and not from the state, to prove that the move was saved, with the
  // names that normalizeDeleteActionOrder() understands.
  const auto stored = nlohmann::json::parse(*box_->getString(FilePlayerPlaylist::kPreferencesKey));
  EXPECT_EQ(stored["deleteActionOrder"], (nlohmann::json{"deleteFile", "deleteRecord"}));
}

TEST_F(FilePlayerLibraryTest, RemovingARecordMovesTheSelectionToTheNextEntry) {
  start();
  const std::vector<QString> all{file("v/a.mp4"), file("v/b.mp4"), file("v/c.mp4")};
  struct Row {
    std::vector<QString> list;
    QString removed;
    QString selected;
  };
  // Removing b selects c, the next one. c is last, so its removal falls back to b, and removing a
  // single entry leaves no selection.
  const std::vector<Row> rows{{all, all[1], all[2]}, {all, all[2], all[1]}, {{all[0]}, all[0], QString()}};
  for (const Row& row : rows) {
    state().playlist.assign(row.list);
    state().selectedFilePath.set(row.removed);
    ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->deletion().deletePlaylistRecord(row.removed)));
    EXPECT_EQ(state().selectedFilePath.value(), row.selected);
    EXPECT_TRUE(QFileInfo::exists(row.removed)) << "a record leaves the disk alone";
  }
  // A file shown in two slots leaves both.
  state().playlist.assign(all);
  // The same path sits in slots 0 and 3, so removal must not stop at the first slot that matches.
  state().setSlot(0, all[0]);
  state().setSlot(3, all[0]);
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->deletion().deletePlaylistRecord(all[0])));
  EXPECT_FALSE(state().fileSlots[0]);
  EXPECT_FALSE(state().fileSlots[3]);
  EXPECT_EQ(listed(), (std::vector<QString>{all[1], all[2]}));
}

TEST(FilePlayerDeleteReasons, ErrnoCodesAreReadAsTheUsersReasons) {
  using services::FileSystemError;
  using services::OsError;
  const QString noFile = shell::trKey("文件不存在或路径已失效");
  const QString noRight = shell::trKey("没有权限修改或删除该文件，请检查文件或文件夹的安全权限");
  const QString readOnlyDisk = shell::trKey("文件所在磁盘为只读或已启用写保护");
  const QString gone = shell::trKey("文件所在设备当前不可用");
  const QString busy = shell::trKey("文件正在被其他程序使用，请关闭占用后重试");
  // ENOSPC has no reason of its own here, so the system's message is used, trimmed, with its
  // number: " No space left " gives "No space left (28)". If that message is empty the error's own
  // message is shown, and if that is empty too, its full text.
  const std::vector<std::pair<FileSystemError, QString>> rows{
      {{"m", "/p", OsError{ENOENT, "x"}}, noFile},   {{"m", "/p", OsError{ENOTDIR, "x"}}, noFile},
      {{"m", "/p", OsError{EACCES, "x"}}, noRight},  {{"m", "/p", OsError{EPERM, "x"}}, noRight},
      {{"m", "/p", OsError{EROFS, "x"}}, readOnlyDisk}, {{"m", "/p", OsError{EIO, "x"}}, gone},
      {{"m", "/p", OsError{ENXIO, "x"}}, gone},      {{"m", "/p", OsError{ENODEV, "x"}}, gone},
      {{"m", "/p", OsError{EBUSY, "x"}}, busy},      {{"m", "/p", OsError{ETXTBSY, "x"}}, busy},
      {{"m", "/p", OsError{ENOSPC, " No space left "}}, "No space left (28)"},
      {{"own message", "/p", OsError{ENOSPC, ""}}, "own message"},
      {{"", "/p", std::nullopt}, QString::fromStdString(FileSystemError{"", "/p", std::nullopt}.text())},
  };
  for (const auto& [error, reason] : rows) EXPECT_EQ(FilePlayerDeletion::deleteFailureReason(error), reason) << error.text();
}

class FilePlayerDiskDeleteTest : public FilePlayerLibraryTest {
 protected:
  void TearDown() override {
    // Runs before the fixture's temporary folder is deleted, which would fail on a locked folder.
    // The mark goes first, because the permissions of an immutable folder cannot be changed.
    for (const QString& folder : locked_) {
      setImmutable(folder, false);
      QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
  }
  // A folder whose entries cannot be removed: no write right, and (for a process that
  // passes every permission check) the immutable mark.
  void lock(const QString& folder) {
    // Recorded first, so that TearDown() unlocks the folder even if a later step fails.
    // Permissions come before the mark, the reverse of the unlocking, as they could not be changed
    // after it.
    locked_ << folder;
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    if (::geteuid() == 0) {
      ASSERT_TRUE(setImmutable(folder, true));
    }
  }
  static bool setImmutable(const QString& folder, bool on) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    // Other flags of the folder are read and kept, and nothing is written if the read failed. The
    // descriptor is closed on both outcomes.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
  }
  QStringList locked_;
};

TEST_F(FilePlayerDiskDeleteTest, AFileLeavesTheDiskWithItsCoverAttributesAndRecord) {
  const QString video = file("v/a.mp4");
  // The attributes of a file live in a folder beside it, named after it: .a.mp4.attrs for a.mp4.
  // It has to go with the file.
  const QString attributes = file("v/.a.mp4.attrs/duration");
  start(video);
  const QString cover = covers().coverFileForPath(video);
  QFile(cover).open(QIODevice::WriteOnly);
  state().coverMap.put(video, cover);
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->deletion().executeDeleteAction(FilePlayerDeleteAction::deleteFile, video,
                                                                               FilePlayerContentMode::video)));
  EXPECT_FALSE(QFileInfo::exists(video));
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(attributes).absolutePath()));
  EXPECT_FALSE(QFileInfo::exists(cover));
  EXPECT_TRUE(listed().empty());
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].first, DeleteQuestion::confirmDelete);
}

TEST_F(FilePlayerDiskDeleteTest, TheQuestionsAreAskedUntilTheirBoxesAreTicked) {
  QStringList files;
  for (const char* name : {"v/a.mp4", "v/b.mp4", "v/c.mp4", "v/d.mp4"}) files << file(name);
  for (const QString& f : files) QFile::setPermissions(f, QFile::ReadOwner);  // read-only
  start(files[0], files);
  FilePlayerDeletion& deletion = logic_->deletion();
  auto questions = [&] {
    std::vector<DeleteQuestion> kinds;
    for (const auto& [kind, where] : asked_) kinds.push_back(kind);
    asked_.clear();
    return kinds;
  };
  using Q = DeleteQuestion;
  // In an answer the first value agrees and the second stops the question from coming again. a.mp4
  // brings both questions; b.mp4 brings only the read-only one, since the confirmation was ticked
  // off and that one was not.
  confirmAnswer_ = {true, true};  // no more confirmation this run
  ASSERT_TRUE(testsupport::awaitTaskVoid(deletion.deleteFileFromDisk(files[0])));
  EXPECT_EQ(questions(), (std::vector<Q>{Q::confirmDelete, Q::removeReadOnly}));
  ASSERT_TRUE(testsupport::awaitTaskVoid(deletion.deleteFileFromDisk(files[1])));
  EXPECT_EQ(questions(), (std::vector<Q>{Q::removeReadOnly}));
  readOnlyAnswer_ = {false, false};  // refused: the file stays
  ASSERT_TRUE(testsupport::awaitTaskVoid(deletion.deleteFileFromDisk(files[2])));
  EXPECT_EQ(questions(), (std::vector<Q>{Q::removeReadOnly}));
  EXPECT_TRUE(QFileInfo::exists(files[2]));
  // c.mp4 is asked about once more because the refusal had not ticked the box. This time it is
  // ticked, so d.mp4 goes without a question and the two deletions together show a single one.
  readOnlyAnswer_ = {true, true};
  ASSERT_TRUE(testsupport::awaitTaskVoid(deletion.deleteFileFromDisk(files[2])));
  ASSERT_TRUE(testsupport::awaitTaskVoid(deletion.deleteFileFromDisk(files[3])));
  EXPECT_EQ(questions(), (std::vector<Q>{Q::removeReadOnly}));
  EXPECT_EQ(listed(), std::vector<QString>{});
  for (const QString& f : files) EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
}

TEST_F(FilePlayerDiskDeleteTest, AFileTheSystemKeepsIsReportedAndStaysListed) {
  const QString video = file("locked/a.mp4");
  start(video);
  // The lock is on the folder and not on the file, since removing an entry needs the right to
  // write to the folder that holds it.
  lock(path("locked"));
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->deletion().deleteFileFromDisk(video)));
  EXPECT_TRUE(QFileInfo::exists(video));
  EXPECT_EQ(listed(), std::vector<QString>{video});
  EXPECT_EQ(snackText(), shell::trKey("删除失败") + ": " +
                             shell::trKey("没有权限修改或删除该文件，请检查文件或文件夹的安全权限"));
  // A file gone before its deletion is reported as missing.
  core::Snack::hide();
  // The old message is hidden first, so the text read next cannot be a leftover. The missing file
  // keeps its entry in the list, which therefore still has two.
  const QString vanished = path("gone.mp4");
  state().playlist.assign({video, vanished});
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->deletion().deleteFileFromDisk(vanished)));
  EXPECT_EQ(snackText(), shell::trKey("文件不存在"));
  EXPECT_EQ(listed().size(), 2u);
}

// Pictures.

TEST_F(FilePlayerLibraryTest, ThePictureWalkGoesRoundTheEndsAndStopsAtAMissingPicture) {
  const std::vector<QString> pictures{file("p/a.jpg"), file("p/b.PNG"), file("p/c.webp")};
  start();
  state().imagePlaylist.assign(pictures);
  FilePlayerImages& images = logic_->images();
  struct Row {
    QString from;
    int step;
    QString to;
  };
  // At either end the walk goes on from the other: c leads to a, and a leads back to c. A selected
  // path that is not in the list starts at the first picture going forward and at the last going
  // back.
  const std::vector<Row> rows{{pictures[2], 1, pictures[0]}, {pictures[0], -1, pictures[2]}, {pictures[0], 1, pictures[1]},
                              {path("elsewhere.jpg"), 1, pictures[0]}, {path("elsewhere.jpg"), -1, pictures[2]}};
  for (const Row& row : rows) {
    state().selectedImagePath.set(row.from);
    row.step > 0 ? images.selectNextImage() : images.selectPreviousImage();
    EXPECT_TRUE(runUntil([&] { return state().selectedImagePath.value() == row.to; })) << row.to.toStdString();
  }
  // b.PNG stays in the list but leaves the disk. The walk reports it and keeps a selected; it does
  // not skip on to c.
  QFile::remove(pictures[1]);
  state().selectedImagePath.set(pictures[0]);
  images.selectNextImage();
  EXPECT_TRUE(runUntil([&] { return snackText() == shell::trKey("文件不存在"); }));
  EXPECT_EQ(state().selectedImagePath.value(), pictures[0]);
  EXPECT_FALSE(images.isImagePathViewableForList(pictures[1]));
  EXPECT_TRUE(images.isImagePathViewableForList(pictures[2]));
  EXPECT_FALSE(images.isImagePathViewableForList(path("photo.jpg.txt")));
}

TEST_F(FilePlayerLibraryTest, RemovingAndClearingPicturesKeepsVideosAndFiles) {
  const std::vector<QString> pictures{file("p/a.jpg"), file("p/b.jpg"), file("p/c.jpg")};
  const QString video = file("v/a.mp4");
  start(video);
  state().imagePlaylist.assign(pictures);
  state().selectedImagePath.set(pictures[1]);
  FilePlayerImages& images = logic_->images();
  // Removing b selects c, the next one; c is last by then, so a follows. The disk deletion of the
  // remaining a leaves the selection empty.
  ASSERT_TRUE(testsupport::awaitTaskVoid(images.deleteImageRecord(pictures[1])));
  EXPECT_EQ(state().selectedImagePath.value(), pictures[2]);
  ASSERT_TRUE(testsupport::awaitTaskVoid(images.deleteImageRecord(pictures[2])));
  EXPECT_EQ(state().selectedImagePath.value(), pictures[0]);
  ASSERT_TRUE(testsupport::awaitTaskVoid(images.deleteImageFileFromDisk(pictures[0])));
  EXPECT_FALSE(QFileInfo::exists(pictures[0]));
  EXPECT_EQ(state().selectedImagePath.value(), QString());
  // The two files are listed again to check that clearing works on the list alone: both stay on
  // the disk, and the video keeps its place and its record.
  state().imagePlaylist.assign({pictures[1], pictures[2]});
  ASSERT_TRUE(testsupport::awaitTaskVoid(images.clearImageRecords()));
  EXPECT_TRUE(state().imagePlaylist.empty());
  EXPECT_TRUE(QFileInfo::exists(pictures[1]) && QFileInfo::exists(pictures[2]));
  EXPECT_EQ(listed(), std::vector<QString>{video});
  EXPECT_NE(logic_->playlist().recordOf(video), nullptr);
}

TEST_F(FilePlayerLibraryTest, PicturesFromThePickerJoinTheListAndTheFirstNewIsShown) {
  // The list is ordered by name, A.JPG before b.jpg, while the picture shown is the first in the
  // order picked.
  filesToPick_ = {file("p/b.jpg"), file("p/A.JPG")};
  start();
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->images().openImagesFromPicker()));
  EXPECT_EQ(pickedWith_.second, imageExtensions());
  EXPECT_EQ(state().imagePlaylist.value(), (std::vector<QString>{filesToPick_[1], filesToPick_[0]}));
  EXPECT_EQ(state().selectedImagePath.value(), filesToPick_[0]);
  EXPECT_TRUE(listed().empty());
  EXPECT_EQ(box_->getStringList(FilePlayerPlaylist::kImagePlaylistKey)->size(), 2u);
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->images().openImagesFromPicker()));
  EXPECT_EQ(snackText(), shell::trKey("没有新增可播放文件"));
}

}  // namespace
}  // namespace file_player::testing
