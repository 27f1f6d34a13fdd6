// The file player with the real player library on the test display: an MP4 made here
// plays in slot 0, its time advances and its cover is taken, a seek to the middle moves
// the reported position there, a file with two video streams fills two cells titled CH1
// and CH2, and a recording stored as 3 s that plays 5 s ends with 5 s everywhere.
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <iostream>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QCoroTask>

#include "basedeps/main_thread_runner.h"
#include "core/kv_store.h"
#include "core/scoped_locator.h"
#include "desk_player/desk_player_plugin_c_api.h"
#include "engine/engine.h"
#include "file_player/file_player_app_logic.h"
#include "file_player/file_player_app_page.h"
#include "file_player/file_player_bottom_bar.h"
#include "file_player/file_player_events.h"
#include "file_player/file_player_library.h"
#include "file_player/file_player_playback.h"
#include "file_player/file_player_window.h"
#include "pages/services/texture_source.h"
#include "platform/platform_messenger.h"
#include "player_binding/app_player_desktop.h"
#include "qt_main_thread_runner.h"
#include "record_bytes.h"
#include "widget_grab.h"

namespace file_player {
namespace {

bool waitUntil(const std::function<bool()>& done, int milliseconds = 20000) {
  return QTest::qWaitFor(done, milliseconds);
}

// ffmpeg's test pictures, `streams` video streams of `seconds`, a key frame every second
// (a seek moves to the first key frame at or after its second).
bool makeVideo(const QString& path, int streams, int seconds) {
  QStringList arguments{"-v", "error", "-y"};
  for (int i = 0; i < streams; ++i) {
    arguments << "-f" << "lavfi" << "-i"
              << QStringLiteral("%1=size=640x360:rate=15").arg(i == 0 ? "testsrc" : "smptebars");
  }
  arguments << "-t" << QString::number(seconds);
  for (int i = 0; i < streams; ++i) arguments << "-map" << QString::number(i);
  arguments << "-c:v" << "libx264" << "-g" << "15" << "-pix_fmt" << "yuv420p" << path;
  return QProcess::execute(QStringLiteral("ffmpeg"), arguments) == 0;
}

// A recording of `frames` pictures at 15 a second, one record per access unit, a key
// frame a second; its "duration" attribute says `storedSeconds`.
bool makeRecording(const QString& path, int frames, int storedSeconds) {
  const QString raw = path + ".h264";
  const QStringList arguments{"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=640x360:rate=15", "-frames:v",
                              QString::number(frames), "-c:v", "libx264", "-g", "15", "-bf", "0", "-sc_threshold", "0",
                              "-pix_fmt", "yuv420p", "-bsf:v", "h264_metadata=aud=insert", "-f", "h264", raw};
  if (QProcess::execute(QStringLiteral("ffmpeg"), arguments) != 0) return false;
  QFile in(raw);
  if (!in.open(QIODevice::ReadOnly)) return false;
  const QByteArray stream = in.readAll();
  const QByteArray aud("\x00\x00\x00\x01\x09", 5);
  std::vector<QByteArray> units;
  for (qsizetype at = stream.indexOf(aud); at >= 0;) {
    const qsizetype next = stream.indexOf(aud, at + aud.size());
    units.push_back(stream.mid(at, next < 0 ? -1 : next - at));
    at = next;
  }
  if (int(units.size()) != frames) return false;
  playertest::Bytes file;
  for (int i = 0; i < frames; ++i) {
    const QByteArray& unit = units[size_t(i)];
    playertest::Append(file, playertest::RecordBytes({.type = i % 15 == 0 ? media::kFrameH264Key : media::kFrameH264,
                                                      .time = uint32_t(i * 1000 / 15),
                                                      .payload = playertest::Bytes(unit.begin(), unit.end())}));
  }
  playertest::WriteFile(path.toStdString(), file);
  const std::string stored = std::to_string(storedSeconds);
  return ::setxattr(QFile::encodeName(path).constData(), "user.duration", stored.data(), stored.size(), 0) == 0;
}

std::string durationAttribute(const QString& path) {
  char value[32] = {};
  const ssize_t size = ::getxattr(QFile::encodeName(path).constData(), "user.duration", value, sizeof(value) - 1);
  return size > 0 ? std::string(value, size_t(size)) : std::string();
}

TEST(FilePlayerMediaTest, FilesPlaySeekAndFillACellPerStream) {
  const char* display = std::getenv("CORVANE_TEST_DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "CORVANE_TEST_DISPLAY is not set";
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  setenv("DISPLAY", display, 1);
  setenv("XDG_CONFIG_HOME", folder.path().toUtf8().constData(), 1);
  IMainThreadRunner::setInstance(std::make_unique<playertest::QtMainThreadRunner>());
  const QString one = folder.filePath("one.mp4");
  const QString two = folder.filePath("two.mkv");
  // Long enough that playing on from the start cannot reach the middle while the test
  // waits for the seek: a position there can only come from the seek.
  ASSERT_TRUE(makeVideo(one, 1, 40));
  ASSERT_TRUE(makeVideo(two, 2, 20));
  // Plays 5 s; its attribute says 3.
  const QString recording = folder.filePath("short.kq");
  ASSERT_TRUE(makeRecording(recording, 78, 3));

  auto* engine = new engine::Engine();  // never torn down: main ends with _Exit
  DeskPlayerPluginCApiRegisterWithRegistrar(engine->GetRegistrarForPlugin("DeskPlayerPluginCApi")->ref());
  platform::setPlatformMessenger(engine->app_messenger());
  pages::setAppTextureSource(engine->texture_source());
  testsupport::ScopedGlobalLocator locator;
  auto box = core::KvStore::open(folder.filePath("settings.sqlite").toStdString());
  ASSERT_NE(box, nullptr);
  FilePlayerNeeds needs;
  needs.settingsBox = box.get();
  needs.executableFolder = QCoreApplication::applicationDirPath();
  needs.productName = QStringLiteral("Ruvo Pro");
  needs.endProcess = [](int) {};
  needs.coverFolder = folder.filePath("covers");
  auto logic = std::make_shared<FilePlayerAppLogic>(one, QStringList{}, needs);
  logic->onInit();
  FilePlayerAppState& state = logic->state();
  FilePlayerPageView page(*logic);
  page.resize(1280, 760);
  page.show();
  logic->window().setPanelPinned(false);
  logic->window().hideFloatingPanel();

  // The entry file plays in slot 0 once the player is up.
  QCoro::waitFor(logic->onReady());
  ASSERT_TRUE(state.playerReady.value());
  ASSERT_TRUE(waitUntil([&] { return state.textureIds[0] > 0; })) << "a picture in slot 0";
  ASSERT_TRUE(waitUntil([&] { return state.currentDurationSeconds.value() == 40; })) << "the probe's duration";
  ASSERT_TRUE(waitUntil([&] { return state.currentProgressSeconds.value() >= 2; })) << "the time advances";
  // The cover taken after the picture started: a JPEG in the cover folder at 0.35 of
  // the frame (640 × 360).
  ASSERT_TRUE(waitUntil([&] { return state.coverMap.find(one) != nullptr; })) << "a cover";
  const QString cover = *state.coverMap.find(one);
  EXPECT_EQ(QFileInfo(cover).absolutePath(), folder.filePath("covers"));
  const QImage picture(cover, "JPG");
  EXPECT_EQ(picture.size(), QSize(224, 126));
  EXPECT_FALSE(QFileInfo::exists(cover + ".tmp.jpg"));
  QTest::qWait(500);
  EXPECT_FALSE(testsupport::grabWidgetPng(&page, "file_player_media_mp4").isEmpty());

  // A click in the middle of the seek bar: the player reports positions from there.
  FilePlayerSeekBar* seek = page.bottomBar()->seekBar();
  ASSERT_TRUE(seek->isEnabled());
  const QPoint middle(seek->width() / 2, seek->height() / 2);
  const int before = state.currentProgressSeconds.value();
  QElapsedTimer sinceClick;
  sinceClick.start();
  QTest::mouseClick(seek, Qt::LeftButton, {}, middle);
  ASSERT_TRUE(waitUntil([&] { return !state.isUserSeeking.value(); }));
  // The player reports positions from the middle on (20 s): past where playing on from
  // `before` could be, and no further than the time since the click allows.
  int at = 0;
  const auto fromTheMiddle = [&](int least) {
    at = state.currentProgressSeconds.value();
    const int elapsed = int(sinceClick.elapsed() / 1000);
    return at >= least && at > before + elapsed + 3 && at <= 23 + elapsed;
  };
  const auto where = [&] {
    return QStringLiteral("at %1 from %2 after %3 ms").arg(at).arg(before).arg(sinceClick.elapsed()).toStdString();
  };
  // Past 20, so the position is the player's own report rather than the seek's echo.
  ASSERT_TRUE(waitUntil([&] { return fromTheMiddle(21); })) << where();
  QTest::qWait(1500);
  EXPECT_TRUE(fromTheMiddle(21)) << "the player's later reports agree: " << where();

  // Two video streams in slot 3: one cell per stream at the player's positions.
  logic->playback().selectSlot(3);
  QCoro::waitFor(logic->playback().assignFileToCurrentSlot(two));
  ASSERT_TRUE(waitUntil([&] {
    const int64_t client = state.activeClientPtr.value();
    return logic->playback().textureIdsForClient(client).size() == 2 && state.textureIds[0] > 0 &&
           state.textureIds[1] > 0;
  })) << "two cells";
  EXPECT_EQ(*state.textureTitles.find(state.textureIds[0]), "two.mkv CH1");
  EXPECT_EQ(*state.textureTitles.find(state.textureIds[1]), "two.mkv CH2");
  ASSERT_TRUE(waitUntil([&] { return state.currentProgressSeconds.value() >= 2; })) << "the second file plays";
  QTest::qWait(500);
  EXPECT_FALSE(testsupport::grabWidgetPng(&page, "file_player_media_two_streams").isEmpty());

  // A recording whose stored length is short of its playing time: once it has played to
  // its end, the maps, the file's attribute and a new probe all say 5 s.
  logic->playback().selectSlot(0);
  QCoro::waitFor(logic->playback().assignFileToCurrentSlot(recording));
  ASSERT_TRUE(waitUntil([&] { return state.durationSecondsMap.find(recording) != nullptr; })) << "a duration";
  EXPECT_EQ(*state.durationSecondsMap.find(recording), 3) << "read from the attribute";
  ASSERT_TRUE(waitUntil([&] { return *state.durationSecondsMap.find(recording) != 3; }, 30000)) << "the end's correction";
  EXPECT_EQ(*state.durationSecondsMap.find(recording), 5);
  EXPECT_EQ(*state.durationMap.find(recording), "00:05");
  ASSERT_TRUE(waitUntil([&] { return durationAttribute(recording) == "5"; })) << durationAttribute(recording);
  logic->library().removeDurationForFile(recording);
  QCoro::waitFor(logic->library().refreshDurationForFile(recording));
  EXPECT_EQ(logic->library().durationSecondsForFile(recording), 5) << "the attribute read back";

  // 250 small files probed four at a time: every one gets its length, none stays
  // marked, and the event loop keeps turning meanwhile (the longest pause is logged).
  const QString tiny = folder.filePath("tiny.mp4");
  ASSERT_TRUE(makeVideo(tiny, 1, 2));
  QStringList many;
  QDir().mkpath(folder.filePath("many"));
  for (int i = 0; i < 250; ++i) {
    many << folder.filePath(QStringLiteral("many/clip%1.mp4").arg(i, 3, 10, QLatin1Char('0')));
    ASSERT_TRUE(QFile::copy(tiny, many.back()));
  }
  QElapsedTimer turns;
  turns.start();
  qint64 longest = 0;
  QTimer beat;
  QObject::connect(&beat, &QTimer::timeout, [&] {
    longest = std::max(longest, turns.restart());
  });
  beat.start(20);
  bool probed = false;
  logic->library().loadDurationsNow(many).then([&] { probed = true; });
  ASSERT_TRUE(waitUntil([&] { return probed; }, 120000)) << "the probes did not end";
  beat.stop();
  int known = 0;
  for (const QString& clip : many) known += logic->library().durationSecondsForFile(clip) == 2;
  EXPECT_EQ(known, 250);
  EXPECT_EQ(logic->library().pendingDurationCount(), 0u);
  std::cout << "250 probes: longest pause of the event loop " << longest << " ms" << std::endl;
  logic->onClose();
}

}  // namespace
}  // namespace file_player
