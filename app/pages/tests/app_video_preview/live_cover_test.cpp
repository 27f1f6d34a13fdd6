// Live covers: stored covers shown as they are, captures that wait for the written file,
// one capture at a time per client handle, and validated captures that never replace a
// cover with a black picture; the covers part tells every list entry of the device once.
#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/coro.h"
#include "core/fake_clock.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "core/scoped_locator.h"
#include "pages/app_video_preview/live_cover_capture.h"
#include "pages/app_video_preview/parts/live_covers.h"
#include "placement_fixture.h"
#include "widgets/device_list/app_device_logic.h"

namespace pages {
namespace {

// Paints a 320 by 180 picture in one colour and dots row 90 with white at every seventh pixel, 46
// dots from x = 0 to x = 315. Black gets black dots, so that picture has no lit pixel at all. The
// ASSERT leaves only this helper when saving fails; the calling test runs on.
void writeJpeg(const std::string& path, QColor colour) {
  QImage image(320, 180, QImage::Format_RGB32);
  image.fill(colour);
  for (int x = 0; x < 320; x += 7) image.setPixelColor(x, 90, colour == Qt::black ? Qt::black : Qt::white);
  ASSERT_TRUE(image.save(QString::fromStdString(path), "JPEG", 90));
}

// A missing file counts as 0 bytes, because QFile reports that size for it.
int64_t sizeOf(const std::string& path) { return QFile(QString::fromStdString(path)).size(); }

// Runs the capture on a fake clock in a temporary folder. The hooks record each snapshot and each
// notification as text, so a test queues requests, moves the clock with run() and then compares
// the two lists.
class LiveCoverTest : public ::testing::Test {
 protected:
  LiveCoverTest() : scoped_(clock_) {}

  // Each call builds a new object, even for the same id, so a test that needs one shared entry has
  // to keep the pointer. The NVR flag decides whether the channel number becomes part of the
  // cover's file name.
  std::shared_ptr<model::DeviceDesktop> entry(const std::string& id, bool nvr) {
    auto desktop = std::make_shared<model::DeviceDesktop>(std::make_shared<model::DeviceModel>(id, nullptr));
    desktop->isNvr = nvr;
    desktop->coverDirLive = dir_.path().toStdString();
    return desktop;
  }
  // The given function stands for the camera: it may write the file or leave it alone, and its
  // answer is what the snapshot reports. The two are separate, so a test can report success
  // without a file.
  std::unique_ptr<LiveCoverCapture> capture(std::function<bool(const std::string&)> shoot) {
    LiveCoverCapture::Hooks hooks;
    // The path is taken by value because this is a coroutine: its frame then owns the string even
    // if the caller's copy ends first.
    hooks.snapshot = [this, shoot](int64_t, int channel, std::string path) -> QCoro::Task<bool> {
      snapshots_.push_back(std::to_string(channel) + ":" + path);
      const bool taken = shoot(path);
      co_return taken;
    };
    hooks.notify = [this](model::DeviceDesktop& e, int channel, const std::string& file) {
      notified_.push_back(e.ownDevice().id + "/" + std::to_string(channel) + "=" + file);
    };
    return std::make_unique<LiveCoverCapture>(std::move(hooks));
  }
  // Starts the update without waiting for it, always on client handle 5. Whatever needs time
  // finishes only when run() moves the clock.
  void request(LiveCoverCapture& covers, std::shared_ptr<model::DeviceDesktop> e, int channel, bool refresh,
               bool validate = false) {
    core::launch(covers.updateLiveCover(std::move(e), 5, channel, refresh, validate), "test cover");
  }
  // Moves in steps of 100 ms, so a wait that begins during one step is served by later ones
  // instead of being jumped over. A span between steps is rounded up: 250 ms would take three.
  void run(std::chrono::milliseconds span) {
    for (auto t = std::chrono::milliseconds(0); t < span; t += std::chrono::milliseconds(100))
      clock_.advance(std::chrono::milliseconds(100));
  }
  std::string path(const std::string& name) const { return (dir_.path() + "/" + QString::fromStdString(name)).toStdString(); }

  // Must stay above scoped_, which is built from it and has to be destroyed before it.
  core::FakeClock clock_;
  core::ScopedClock scoped_;
  QTemporaryDir dir_;
  std::vector<std::string> snapshots_;
  std::vector<std::string> notified_;
};

TEST_F(LiveCoverTest, CoverNamesStayInsideTheFolder) {
  EXPECT_EQ(LiveCoverCapture::coverPath("/c", "CAM1", false, 0), "/c/live_CAM1.jpg");
  EXPECT_EQ(LiveCoverCapture::coverPath("/c", "NVR1", true, 3), "/c/live_NVR1_3.jpg");
  for (const char* id : {"", "..", "../CAM1", "a/b", "a\\b"}) {
    // An id that is empty, is a parent folder name or holds either kind of slash gets no path at
    // all, rather than a cleaned one.
    EXPECT_FALSE(LiveCoverCapture::coverPath("/c", id, false, 0)) << id;
  }
  EXPECT_FALSE(LiveCoverCapture::coverPath("", "CAM1", false, 0));
}

TEST_F(LiveCoverTest, AStoredCoverIsShownAndATooSmallOneIsRecapturedValidated) {
  auto covers = capture([](const std::string& target) {
    writeJpeg(target, Qt::darkGreen);
    return true;
  });
  const std::string big = path("live_CAM1.jpg");
  QFile file(QString::fromStdString(big));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // 513 bytes of plain text are no picture, yet the cover is shown: without a refresh the stored
  // file is judged by its size here, not by its content. 513 and the later 512 sit on the two
  // sides of the limit.
  file.write(QByteArray(513, 'x'));
  file.close();
  request(*covers, entry("CAM1", false), 0, false);
  // Checked before the clock moves, so a stored cover has to be announced within the request
  // itself.
  EXPECT_EQ(notified_, std::vector<std::string>{"CAM1/0=" + big}) << "shown as it is";
  // Gives a wrongly queued capture the time to show itself before the list is expected to be
  // empty.
  run(std::chrono::seconds(3));
  EXPECT_TRUE(snapshots_.empty());

  notified_.clear();
  ASSERT_TRUE(QFile::resize(QString::fromStdString(big), 512));
  // Neither refresh nor validation is asked for, so the small size alone must cause both the
  // capture and the detour over a temporary file.
  request(*covers, entry("CAM1", false), 0, false);
  run(std::chrono::seconds(3));
  ASSERT_EQ(snapshots_.size(), 1u);
  // The temporary name carries handle 5 and channel 0, which keeps captures of different streams
  // apart.
  EXPECT_NE(snapshots_[0].find(".capturing-5-0.jpg"), std::string::npos) << snapshots_[0];
  // The listener hears the final path, never the temporary one.
  EXPECT_EQ(notified_, std::vector<std::string>{"CAM1/0=" + big});
  EXPECT_GT(sizeOf(big), 512);
  EXPECT_TRUE(LiveCoverCapture::isUsableExtensionLiveCover(big));
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), 1) << "the temporary file is gone";
}

TEST_F(LiveCoverTest, OneCaptureAtATimePerHandleAndNoSecondCaptureOfAPendingPath) {
  auto covers = capture([](const std::string& target) {
    writeJpeg(target, Qt::blue);
    return true;
  });
  auto nvr = entry("NVR1", true);
  request(*covers, nvr, 0, true);
  // Same path as the request before it, which is still pending, so it is dropped: two snapshots
  // and two notifications come out of three requests.
  request(*covers, nvr, 0, true);
  // Another path on the same handle is not dropped but queued.
  request(*covers, nvr, 3, true);
  EXPECT_TRUE(covers->isPending(path("live_NVR1_0.jpg")));
  run(std::chrono::milliseconds(1100));
  EXPECT_EQ(snapshots_.size(), 1u) << "channel 3 waits for channel 0's capture";
  run(std::chrono::seconds(3));
  // Without validation the snapshot goes straight to the final path, unlike the temporary name of
  // a validated capture.
  EXPECT_EQ(snapshots_, (std::vector<std::string>{"0:" + path("live_NVR1_0.jpg"), "3:" + path("live_NVR1_3.jpg")}));
  EXPECT_EQ(notified_.size(), 2u);
  EXPECT_FALSE(covers->isPending(path("live_NVR1_0.jpg")));
}

TEST_F(LiveCoverTest, BlackOrUnwrittenSnapshotsLeaveTheOldCover) {
  const std::string cover = path("live_CAM2.jpg");
  writeJpeg(cover, Qt::red);
  const int64_t old = sizeOf(cover);
  auto black = capture([](const std::string& target) {
    writeJpeg(target, Qt::black);
    return true;
  });
  // Refresh and validation together: each shot must pass the picture check before it may replace
  // the red cover.
  request(*black, entry("CAM2", false), 0, true, true);
  run(std::chrono::seconds(10));
  // A black picture is tried again, but not for ever: four shots, then the capture gives up
  // silently.
  EXPECT_EQ(snapshots_.size(), 4u);
  EXPECT_TRUE(notified_.empty());
  EXPECT_EQ(sizeOf(cover), old);
  // The exact listing also proves that no rejected temporary file stays behind.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"live_CAM2.jpg"});

  // Both capture objects write to the same list, so the four black shots must go before the next
  // count.
  snapshots_.clear();
  // Reports success but writes nothing. The red cover already lies at the target path, so mere
  // existence of the file must not pass for a fresh picture.
  auto idle = capture([](const std::string&) { return true; });
  request(*idle, entry("CAM2", false), 0, true);
  run(std::chrono::seconds(12));
  EXPECT_EQ(snapshots_.size(), 2u) << "an untouched file counts as not written, twice";
  EXPECT_TRUE(notified_.empty());
  // A failed capture must release its path too; otherwise later requests for this cover would be
  // dropped as duplicates.
  EXPECT_FALSE(idle->isPending(cover));
}

TEST_F(LiveCoverTest, UsablePicturesNeedThreeLitPixels) {
  const std::string lit = path("lit.jpg");
  const std::string dark = path("dark.jpg");
  writeJpeg(lit, QColor(20, 20, 20));
  writeJpeg(dark, Qt::black);
  EXPECT_TRUE(LiveCoverCapture::isUsableExtensionLiveCover(lit));
  EXPECT_FALSE(LiveCoverCapture::isUsableExtensionLiveCover(dark));
  EXPECT_FALSE(LiveCoverCapture::isUsableExtensionLiveCover(path("missing.jpg")));
}

// The covers part alone: the page's own copy of an NVR entry gets a new channel cover;
// the device list's entry (listed and shown, one object) is told once and its channel
// model shows the file, and it takes the cover folder it did not know.
TEST(LiveCoversPartTest, ANewCoverReachesEveryListEntryOfTheDeviceOnce) {
  testsupport::ScopedGlobalLocator locator;
  placement_test::PlayerOnFakeChannel player;
  LiveCovers covers{player.player};
  // The list has to be in the locator before the notification, since the covers part is given only
  // the player and finds the list there.
  auto& list = locator->put<widgets::AppDeviceLogic>(std::make_shared<widgets::AppDeviceLogic>());
  auto listed = std::make_shared<model::DeviceDesktop>(std::make_shared<model::DeviceModel>("NVR1", nullptr));
  listed->isNvr = true;
  listed->nvrList[2] = std::make_shared<model::DeviceModel>("NVR1_2", nullptr);
  list.state().devices.add(listed->ownDeviceModel());
  list.state().desktopDevices.add(listed);
  // The same pointer sits in both lists, so a walk over them that did not skip repeats would raise
  // the tick to 2.
  list.state().filteredDevices.add(listed);
  // Equal id but a different object: the listed entry can be matched by id only, not by pointer.
  auto own = std::make_shared<model::DeviceDesktop>(std::make_shared<model::DeviceModel>("NVR1", nullptr));
  own->isNvr = true;
  own->coverDirLive = "/covers";

  covers._notifyLiveCoverUpdated(*own, 2, "/covers/NVR1_2.jpg");
  EXPECT_EQ(own->liveCoverRefreshTick.value(), 1);
  EXPECT_EQ(listed->liveCoverRefreshTick.value(), 1) << "one entry, listed and shown, is told once";
  EXPECT_EQ(listed->nvrList[2]->backgroundImage.value(), std::optional<std::string>("/covers/NVR1_2.jpg"));
  EXPECT_EQ(listed->coverDirLive, std::optional<std::string>("/covers"));
}

}  // namespace
}  // namespace pages
