// Playback in slots and the player's events over the fake player channel and the fake
// clock: layouts and pages, the switch between files, handles, restart after the end,
// multi-channel placement, progress, speed, hold-to-speed, seek and sound.
#include "file_player_fixture.h"
#include "translations/tr.h"

namespace file_player::testing {
namespace {

using std::chrono::milliseconds;

// Stands in for both sides of the player: the tests call the logic, and these helpers send the
// reports a real player would send back. Handles come from the state and are never made up here.
class FilePlayerPlaybackTest : public FilePlayerFixture {
 protected:
  // Plays `path` in the active slot and reports its first picture as `texture`.
  int64_t play(const QString& where, int64_t texture) {
    // An EXPECT, since ASSERT returns without a value and cannot be used in a function that
    // returns one.
    EXPECT_TRUE(testsupport::awaitTaskVoid(logic_->playback().assignFileToCurrentSlot(where)));
    // The handle exists only once the assignment has gone through, so it is read after the wait.
    // The report that follows must carry this handle to be matched with the file.
    const int64_t client = state().activeClientPtr.value();
    playOk(client, texture, state().activeSlot.value(), 0);
    return client;
  }
  // A progress report of the file the client was last asked to play.
  void progress(int64_t client, int64_t milliseconds) {
    // The report names the file the state holds for this client, and falls back to the last path
    // sent to the player when there is no such entry.
    const QString* file = state().clientFilePaths.find(client);
    progressOf(client, file ? *file : playedPath(), milliseconds);
  }
  double lastSpeed() const {
    const EncodableList arguments = lastArguments("setReplaySpeed");
    // -1 stands for "no speed was sent", a value no real speed has. Otherwise argument 2 must be a
    // double, as the pointer from GetIf is used unchecked.
    return arguments.size() >= 3 ? *arguments[2].GetIf<double>() : -1;
  }
};

TEST_F(FilePlayerPlaybackTest, LayoutsAndPagesFollowTheActiveSlot) {
  FilePlayerAppLogic& logic = ready();
  FilePlayerPlayback& playback = logic.playback();
  // Layouts of 6 and 16 cells are not offered here: both turn into the 3x3 grid with 9 cells.
  for (const LayoutMode mode : {LayoutMode::layout6, LayoutMode::grid4x4}) {
    ASSERT_TRUE(testsupport::awaitTaskVoid(playback.setLayoutMode(mode)));
    EXPECT_EQ(state().layoutCells.value(), 9);
    EXPECT_EQ(state().currentLayoutMode.value(), LayoutMode::grid3x3);
  }
  playback.selectSlot(5);
  ASSERT_TRUE(testsupport::awaitTaskVoid(playback.setLayoutMode(LayoutMode::single)));
  // The page is the active slot divided by the cells on a page: 5 / 1 gives 5 here, and below 8 /
  // 4 gives page 2 with slot 8 still active.
  EXPECT_EQ(state().currentPage.value(), 5);
  EXPECT_EQ(state().currentModeCurrentPage[0], 5);
  playback.selectSlot(8);
  ASSERT_TRUE(testsupport::awaitTaskVoid(playback.setLayout(4)));
  EXPECT_EQ(state().currentPage.value(), 2);
  EXPECT_EQ(state().activeSlot.value(), 8);
  const EncodableList page = lastArguments("setPageId");
  // The player gets the layout as an index in argument 1 and the page in argument 2.
  EXPECT_EQ(page.at(1).IntOr(-1), player_binding::indexOf(LayoutMode::grid2x2));
  EXPECT_EQ(page.at(2).IntOr(-1), 2);

  playback.selectSlot(0);
  // Page 1 of a four-cell layout holds slots 4 to 7. Slot 0 is not among them, so the active slot
  // moves to 4; slot 6, tried next, is on the page and stays.
  ASSERT_TRUE(testsupport::awaitTaskVoid(playback.updatePlayerPage(1, 1)));
  EXPECT_EQ(state().activeSlot.value(), 4) << "the first slot of the page shown";
  playback.selectSlot(6);
  ASSERT_TRUE(testsupport::awaitTaskVoid(playback.updatePlayerPage(1, 1)));
  EXPECT_EQ(state().activeSlot.value(), 6);
  // Nine slots at four per page make three pages, so page 7 is cut to index 2.
  ASSERT_TRUE(testsupport::awaitTaskVoid(playback.updatePlayerPage(7, 1)));
  EXPECT_EQ(state().currentPage.value(), 2) << "limited to the last page";
  EXPECT_EQ(logic.totalPages(), 3);

  ASSERT_TRUE(testsupport::awaitTaskVoid(playback.setLayout(6)));
  EXPECT_EQ(state().layoutCells.value(), 9);
  // The preferences must hold the layout really used, 9, not the 6 that was asked for.
  const auto stored = box_->getString(FilePlayerPlaylist::kPreferencesKey);
  ASSERT_TRUE(stored.has_value());
  EXPECT_NE(stored->find("\"layoutCells\":9"), std::string::npos);
}

TEST_F(FilePlayerPlaybackTest, PlayingASecondFileQuitsTheFirstAndShowsTheThreeTexts) {
  const QString a = file("a.mp4");
  const QString b = file("b.mkv");
  ready();
  const int64_t clientA = play(a, 5001);
  EXPECT_EQ(clientA, FilePlayerPlayback::kFirstClientPtr);
  EXPECT_EQ(state().textureIds[0], 5001);
  EXPECT_EQ(state().textureTitles.find(5001) ? *state().textureTitles.find(5001) : QString(), "a.mp4");

  std::vector<QString> texts;
  // Empty texts mark the end of a switch and are left out, so the list holds just what the user
  // reads, in order.
  auto watch = state().switchingPlaybackText.listen([&](const QString& text) {
    if (!text.isEmpty()) texts.push_back(text);
  });
  // The switch is started without waiting for it, since it stops halfway for the player's release
  // and for the clock, both of which the test itself must supply. The flag tells when it has run
  // through.
  bool done = false;
  logic_->playback().selectSlot(1);
  logic_->playback().assignFileToCurrentSlot(b).then([&] { done = true; });
  ASSERT_TRUE(runUntil([&] { return callCount("quitRecordPlay") == 1; }));
  EXPECT_EQ(lastArguments("quitRecordPlay").at(0).IntOr(0), clientA);
  EXPECT_TRUE(logic_->playback().isWaitingForTextureRelease(clientA));
  // The player confirms that the first picture is gone. Until then the second file must not be
  // opened.
  released(clientA, 5001);
  ASSERT_TRUE(runUntil([&] { return state().switchingPlaybackText.value() == shell::trKey("开始播放下一个文件..."); }));
  EXPECT_EQ(state().textureIds[0], -1) << "the released picture left its slot";
  // The pause between files is tried at its edge: after 999 ms the single call is still the one
  // for the first file, and one more millisecond lets the second go.
  clock_.advance(milliseconds(999));
  QCoreApplication::processEvents();
  EXPECT_EQ(callCount("playFileByPath"), 1u) << "one second between two files";
  clock_.advance(milliseconds(1));
  ASSERT_TRUE(runUntil([&] { return done; }));
  EXPECT_EQ(texts, (std::vector<QString>{shell::trKey("正在关闭上一个文件..."), shell::trKey("开始播放下一个文件..."),
                                         shell::trKey("正在打开文件...")}));
  EXPECT_FALSE(state().isSwitchingPlayback.value());
  const int64_t clientB = state().activeClientPtr.value();
  EXPECT_EQ(clientB, clientA + 1);
  // The report names position 0, but a file with a single picture goes where the user asked, so it
  // lands in slot 1.
  playOk(clientB, 6001, 0, 0);
  EXPECT_EQ(state().textureIds[1], 6001) << "B in the active slot";
  EXPECT_EQ(state().currentPlayingFile.value(), QFileInfo(b).canonicalFilePath());

  // A late progress report of A moves nothing.
  progress(clientA, 50'000);
  // Taken by itself the report would show 50 seconds. It belongs to a client that is no longer
  // active, so the progress stays at 0.
  EXPECT_EQ(state().currentProgressSeconds.value(), 0);

  // A again, still in slot 0: its handle is reused; this time the release never comes.
  done = false;
  logic_->playback().playFileInSlot(0, a).then([&] { done = true; });
  // No release is sent in this round, so the switch can finish only through its own time limit.
  ASSERT_TRUE(runUntil([&] { return done; }, milliseconds(100)));
  EXPECT_EQ(state().activeClientPtr.value(), clientA) << "the superseded handle is reused";
  EXPECT_EQ(state().textureIds[1], -1) << "B's picture detached after at most 2 s";
  // The link from picture to client must go along with the picture, or a later lookup by texture
  // would lead to a client that no longer shows it.
  EXPECT_FALSE(state().textureClientPtrs.contains(6001));
}

TEST_F(FilePlayerPlaybackTest, PlayAfterTheEndReopensUnderANewHandleAtTheSameSpeed) {
  const QString a = file("a.mp4");
  ready();
  const int64_t first = play(a, 5001);
  // A speed other than 1.0 is set before the end; otherwise a reopened file that lost its speed
  // would look the same as one that kept it.
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->events().setReplaySpeed(2.0)));
  state().currentDurationSeconds.set(30);
  endOf(first, playedPath());
  EXPECT_EQ(state().currentProgressSeconds.value(), 30) << "the end shows the full duration";
  EXPECT_TRUE(logic_->playback().isClientPlaybackEnded(first));
  EXPECT_FALSE((*state().videoControlStates.find(5001))->isPlaying.value());

  bool done = false;
  // Play on an ended file is no resume: it quits the old client and opens the file again, so the
  // release has to be supplied here as well.
  logic_->playback().handlePlayPause(5001, true).then([&] { done = true; });
  ASSERT_TRUE(runUntil([&] { return callCount("quitRecordPlay") == 1; }));
  released(first, 5001);
  ASSERT_TRUE(runUntil([&] { return done; }, milliseconds(100)));
  const int64_t second = state().activeClientPtr.value();
  // The ended handle is not taken again, unlike that of a file superseded by another one; the next
  // number is used.
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(state().currentPlaySpeed.value(), 2.0);
  // The state alone would not prove it: the speed must also have been sent to the player for the
  // new handle.
  EXPECT_EQ(lastArguments("setReplaySpeed").at(0).IntOr(0), second);
  EXPECT_EQ(lastSpeed(), 2.0);
  EXPECT_FALSE(logic_->playback().isClientPlaybackEnded(second));

  // A paused file resumes with setPause.
  playOk(second, 5002, 0, 0);
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->playback().handlePlayPause(5002, false)));
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->playback().handlePlayPause(5002, true)));
  // Argument 2 is the pause flag, so false means play on. The handle stays the same, which shows
  // that the file was not reopened.
  EXPECT_EQ(lastArguments("setPause").at(2), EncodableValue(false));
  EXPECT_EQ(state().activeClientPtr.value(), second);
}

TEST_F(FilePlayerPlaybackTest, TwoChannelsLandAtTheirNativePositionsTitledByChannel) {
  const QString two = file("two.mkv");
  ready();
  logic_->playback().selectSlot(3);
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->playback().assignFileToCurrentSlot(two)));
  const int64_t client = state().activeClientPtr.value();
  playOk(client, 7001, 0, 0);
  EXPECT_EQ(state().textureIds[3], 7001) << "the first picture where it was asked to play";
  // The second picture reveals a file with several channels. Both pictures now go to their own
  // positions: the first moves from slot 3 to slot 0, the second takes slot 1, and slot 3 is
  // emptied.
  playOk(client, 7002, 1, 1);
  EXPECT_EQ(state().textureIds[0], 7001);
  EXPECT_EQ(state().textureIds[1], 7002);
  EXPECT_EQ(state().textureIds[3], -1);
  // Channels count from 0 in the reports and from 1 in the titles. With a single picture the title
  // has no channel at all.
  EXPECT_EQ(*state().textureTitles.find(7001), "two.mkv CH1");
  EXPECT_EQ(*state().textureTitles.find(7002), "two.mkv CH2");
  EXPECT_EQ(logic_->playback().snapshotTextureForClient(client), 7002) << "the active texture";
}

TEST_F(FilePlayerPlaybackTest, ProgressReportsAndTheClockBetweenThem) {
  const QString a = file("a.mp4");
  ready();
  const int64_t client = play(a, 5001);
  progress(client, 61'999);
  // Milliseconds are cut to whole seconds, not rounded: 61,999 gives 61.
  EXPECT_EQ(state().currentProgressSeconds.value(), 61);
  state().isUserSeeking.set(true);
  progress(client, 70'000);
  EXPECT_EQ(state().currentProgressSeconds.value(), 61) << "nothing while seeking";
  state().isUserSeeking.set(false);
  // Only the client and the name, without the position a progress report carries. This and the
  // next two malformed events, a list holding one text and a bare number, must be passed over
  // without harm.
  event({EncodableValue(client), EncodableValue("RecordFilePlayProgress_" + playedPath().toStdString())});
  EXPECT_EQ(state().currentProgressSeconds.value(), 61) << "too short";
  event({EncodableValue("x")});
  logic_->events().onPlayerCommandListener(EncodableValue(int32_t(3)));

  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->events().setReplaySpeed(2.0)));
  progress(client, 10'000);
  // Between reports the shown time runs on by itself at the playing speed: four steps of 250 ms at
  // speed 2.0 add 2 seconds to the 10 reported.
  for (int i = 0; i < 4; ++i) clock_.advance(milliseconds(250));
  EXPECT_EQ(state().currentProgressSeconds.value(), 12);
  state().currentDurationSeconds.set(11);
  // Two more seconds at double speed would lead to 16; the shown time is held at the duration of
  // 11.
  for (int i = 0; i < 8; ++i) clock_.advance(milliseconds(250));
  EXPECT_EQ(state().currentProgressSeconds.value(), 11) << "stops at the duration";
}

TEST_F(FilePlayerPlaybackTest, HoldingTheRightButtonSpeedsUpAndDragSteps) {
  const QString a = file("a.mp4");
  ready();
  play(a, 5001);
  {
    FilePlayerEvents& events = logic_->events();
    events.onRightMouseDown(100);
    clock_.advance(milliseconds(200));
    ASSERT_TRUE(runUntil([] { return true; }));
    EXPECT_FALSE(state().rightHoldSpeeding.value()) << "shorter than 220 ms";
    // 300 ms in all since the press, beyond the limit of 220, so the hold begins with speed 2.0.
    clock_.advance(milliseconds(100));
    ASSERT_TRUE(runUntil([&] { return state().currentPlaySpeed.value() == 2.0; }));
    EXPECT_TRUE(state().rightHoldSpeeding.value());
    // The drag is measured from the press at x 100: 40 to the right goes one step up the speed
    // list, from 2.0 to 4.0. Position 60 is 40 to the left and gives 1.5, one step below 2.0, not
    // below the 4.0 reached meanwhile.
    events.onRightMouseMove(140);
    ASSERT_TRUE(runUntil([&] { return state().currentPlaySpeed.value() == 4.0; }));
    events.onRightMouseMove(60);
    ASSERT_TRUE(runUntil([&] { return state().currentPlaySpeed.value() == 1.5; }));
    events.onRightMouseUpOrCancel();
    // Releasing gives back 1.0, the speed from before the press.
    ASSERT_TRUE(runUntil([&] { return state().currentPlaySpeed.value() == 1.0; }));
    EXPECT_FALSE(state().rightHoldSpeeding.value());

    const size_t before = callCount("setReplaySpeed");
    events.onRightMouseDown(10);
    // Released after 100 ms, well before the hold begins. The 500 ms that follow show that the
    // release also cancelled the pending start; otherwise the speed would change with no button
    // down.
    clock_.advance(milliseconds(100));
    events.onRightMouseUpOrCancel();
    clock_.advance(milliseconds(500));
    QCoreApplication::processEvents();
    EXPECT_EQ(callCount("setReplaySpeed"), before) << "a short press changes nothing";
  }
}

TEST_F(FilePlayerPlaybackTest, SeekStaysWithinTheFileAndSoundGoesToEveryCell) {
  const QString a = file("a.mp4");
  ready();
  const int64_t client = play(a, 5001);
  // A second picture of the same client, so that sound has two cells to reach.
  playOk(client, 5002, 1, 1);
  state().currentDurationSeconds.set(300);
  // Targets outside the file are moved to its nearest end: -5 becomes 0 and 500 becomes the
  // duration of 300. A seek is sent as another playFileByPath under the same handle, with the
  // second in argument 3.
  for (const auto& [asked, sent] : std::vector<std::pair<int, int>>{{-5, 0}, {500, 300}, {42, 42}}) {
    ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->events().seekToSeconds(asked)));
    const EncodableList arguments = lastArguments("playFileByPath");
    EXPECT_EQ(arguments.at(0).IntOr(0), client);
    EXPECT_EQ(arguments.at(3).IntOr(-1), sent) << asked;
    EXPECT_EQ(state().currentProgressSeconds.value(), sent);
  }
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->events().handleAudioListen(5002, true)));
  EXPECT_TRUE(state().audioOn.value());
  // Sound was switched on at 5002 alone, yet the control of 5001 must follow.
  for (const int64_t texture : {int64_t(5001), int64_t(5002)}) {
    EXPECT_TRUE((*state().videoControlStates.find(texture))->isListening.value()) << texture;
  }
  // Two levels of optional: the outer one tells whether the task finished, the inner one holds the
  // player's answer. The volume of 400 is cut to 150, and the player, the state and the
  // preferences must all get the cut value.
  const auto accepted = testsupport::awaitTask(logic_->events().handleAudioVolumeChange(5001, 400));
  ASSERT_TRUE(accepted.has_value());
  EXPECT_EQ(*accepted, std::optional<bool>(true));
  EXPECT_EQ(state().audioVolume.value(), 150);
  EXPECT_EQ(lastArguments("setAudioVolume").at(2).IntOr(0), 150);
  EXPECT_NE(box_->getString(FilePlayerPlaylist::kPreferencesKey)->find("\"audioVolume\":150"), std::string::npos);
}

TEST_F(FilePlayerPlaybackTest, DurationsComeFromTheAttributeTheRecordingOrTheProbe) {
  const QString tagged = file("tagged.mp4");
  const QString recording = file("cam.kq");
  const QString probed = file("probed.mkv");
  ready();
  // The attribute comes first: with a number in it, no other source is needed.
  channel_.answer("getFileAttribute", EncodableValue(std::string("95")));
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->library().refreshDurationForFile(tagged)));
  // "none" is not a number, so the next source has its turn: the recording's own measure for the
  // .kq file, the media probe for the .mkv. The 61 stays available during the last question, so 42
  // shows that the .mkv did not take the recording's way.
  channel_.answer("getFileAttribute", EncodableValue(std::string("none")));
  channel_.answer("computeKqFileDurationSeconds", EncodableValue(int32_t(61)));
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->library().refreshDurationForFile(recording)));
  channel_.answer("getMediaDurationSeconds", EncodableValue(int32_t(42)));
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->library().refreshDurationForFile(probed)));
  EXPECT_EQ(logic_->library().durationSecondsForFile(tagged), 95);
  EXPECT_EQ(logic_->library().durationSecondsForFile(recording), 61);
  EXPECT_EQ(logic_->library().durationSecondsForFile(probed), 42);
  EXPECT_EQ(*state().durationMap.find(probed), "00:42");

  // The player's own report replaces a known duration of the file that plays.
  state().playlist.assign({tagged});
  const int64_t client = play(tagged, 5001);
  // The known 95 is shown as soon as the file plays, until the player reports its own measure.
  EXPECT_EQ(state().currentDurationSeconds.value(), 95);
  fileEvent(client, "RecordFileLoadDone", playedPath(), 0, 120);
  ASSERT_TRUE(runUntil([&] { return state().currentDurationSeconds.value() == 120; }));
  // The durations are looked for in the store only after the clock has moved on, as writing them
  // may lag behind the state.
  clock_.advance(milliseconds(350));
  EXPECT_NE(box_->getString(FilePlayerLibrary::kDurationsKey).value_or("").find("120"), std::string::npos);
}

TEST_F(FilePlayerPlaybackTest, TwoFilesOfOneNameInTwoFoldersAreNeverTakenForEachOther) {
  // Each other source of a duration answers with nothing, so the values below can come only from
  // the player's reports.
  channel_.answer("getFileAttribute", EncodableValue());
  channel_.answer("computeKqFileDurationSeconds", EncodableValue());
  channel_.answer("getMediaDurationSeconds", EncodableValue());
  channel_.answer("setFileAttribute", EncodableValue(true));
  const QString first = file("a/clip.kq");
  const QString second = file("b/clip.kq");
  ready(first, {first, second});
  FilePlayerPlaylist& playlist = logic_->playlist();
  // The order is the trap: a search by bare file name would meet the copy in folder a first. Every
  // check below would then show or change the wrong file.
  ASSERT_EQ(state().playlist.value().front(), playlist.normalize(first)) << "the other file comes first in the list";
  const int64_t client = play(second, 5001);
  const QString b = playedPath();
  ASSERT_EQ(b, playlist.normalize(second));

  // The player measures /b, reports its progress and plays it to its end.
  fileEvent(client, "RecordFileLoadDone", b, 0, 40);
  ASSERT_TRUE(runUntil([&] { return logic_->library().durationSecondsForFile(second) == 40; }));
  progressOf(client, b, 30'000);
  EXPECT_EQ(state().currentPlayingFile.value(), b);
  EXPECT_EQ(state().selectedFilePath.value(), b);
  EXPECT_EQ(state().currentDurationSeconds.value(), 40);
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->events().seekToSeconds(12)));
  EXPECT_EQ(playedPath(), b) << "the seek reopens the file that plays";
  // Progress to 45 seconds goes past the measured 40. When the end is reported, the longer time
  // counts as the duration and is written to the file's attribute as "45".
  progressOf(client, b, 45'000);
  endOf(client, b);
  ASSERT_TRUE(runUntil([&] { return callCount("setFileAttribute") == 1; }));
  EXPECT_EQ(lastArguments("setFileAttribute"),
            (EncodableList{EncodableValue(b.toStdString()), EncodableValue("duration"), EncodableValue("45")}));
  EXPECT_EQ(logic_->library().durationSecondsForFile(second), 45);
  // The file of the same name was never played, so it must have no duration at all.
  EXPECT_EQ(logic_->library().durationSecondsForFile(first), std::nullopt);

  // Delete removes the selected file, the one that played.
  ASSERT_TRUE(testsupport::awaitTaskVoid(logic_->deletion().moveDeleteActionUp(FilePlayerDeleteAction::deleteFile)));
  bool deleted = false;
  logic_->deletion().executePrimaryDeleteShortcut().then([&] { deleted = true; });
  // The file to delete is still playing, so the player has to let go of it first. The wait ends
  // when the quit is sent or when the deletion is already through, and the release comes after
  // that.
  ASSERT_TRUE(runUntil([&] { return callCount("quitRecordPlay") > 0 || deleted; }));
  released(client, 5001);
  ASSERT_TRUE(runUntil([&] { return deleted; }, milliseconds(100)));
  // One question, about the file that played. Afterwards only that file is gone from the disk and
  // from the list.
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].second, b);
  EXPECT_FALSE(QFileInfo::exists(second));
  EXPECT_TRUE(QFileInfo::exists(first));
  EXPECT_EQ(state().playlist.value(), std::vector<QString>{playlist.normalize(first)});
}

TEST(FilePlayerProgressTextTest, MinutesBelowAnHourThenHours) {
  // The hours appear from 3600 seconds on. A negative time shows as zero, and the text stops at
  // 24:00:00: 100000 seconds would be 27:46:40.
  const std::vector<std::pair<int, const char*>> rows{{-1, "00:00"},     {0, "00:00"},      {65, "01:05"},
                                                      {3599, "59:59"},   {3600, "01:00:00"}, {3725, "01:02:05"},
                                                      {100000, "24:00:00"}};
  for (const auto& [seconds, text] : rows) EXPECT_EQ(FilePlayerEvents::formatProgressText(seconds), text) << seconds;
  // This one takes text, as the file attribute delivers it, and turns what is not a number into
  // zero.
  EXPECT_EQ(FilePlayerLibrary::formatSeconds("754"), "12:34");
  EXPECT_EQ(FilePlayerLibrary::formatSeconds("x"), "00:00");
  EXPECT_EQ(FilePlayerEvents::getSpeedList().size(), 8u);
}

}  // namespace
}  // namespace file_player::testing
