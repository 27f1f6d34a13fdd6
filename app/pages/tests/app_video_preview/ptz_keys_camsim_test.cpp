// PTZ by keyboard against camsim through real sessions: keys reach the controller as
// they reach a window of the application; a held up arrow with automatic repeats
// writes one start and one stop; the key dialog, while open, leaves the keys alone,
// and a binding of up to W for the current device moves the camera by W only.
#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QPushButton>
#include <memory>

#include "connect_fixture.h"
#include "live_camsim_entries.h"
#include "core/coro.h"
#include "core/kv_store.h"
#include "core/scoped_locator.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/providers/settings/motor_provider.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_logic.h"
#include "pages/app_video_preview/views/ptz/ptz_key_dialog.h"
#include "player_binding/video_control_state.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {
namespace {

using nlohmann::json;
using widgets::DesktopPlayMode;

constexpr int kCell = 1;
constexpr int kTexture = 21;

// Drives the whole path from a window key event to the command camsim logs. Each case gets its own
// controller, settings store and window, while camsim and its log are shared by the suite. A case
// first calls selectPlayingCamera, then sends keys with hold, and reads the result with moves or
// settled.
class PtzKeysCamsimTest : public device::connect_test::ConnectFixture {
 protected:
  static void SetUpTestSuite() { startCamsim(json::parse(R"({"devices": [{"id": "PTZK01", "password": "pw"}]})")); }
  static void TearDownTestSuite() { stopCamsim(); }

  void SetUp() override {
    ConnectFixture::SetUp();
    device::ClientIdentitySettings::current().initStrings["PTZK"] = camsim_->initString();
    // The store lies in a temporary directory that is new for each case, so a binding saved by one
    // case is not found by the next.
    box_ = core::KvStore::open((dir_.path() + "/RUVAppSettings.sqlite").toStdString());
    LivePageServices services;
    services.settingsBox = box_.get();
    controller_ = live_camsim::makeController(services, false);
    auto& sync = AppVideoPreviewLogic::sync();
    savedMode_ = sync.activePlayMode.value();
    sync.activePlayMode.set(DesktopPlayMode::livePlayMode);
    window_.resize(200, 120);
    window_.show();
    // The window must have been shown before keys are sent, because send uses its windowHandle,
    // which is null until the native window exists.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    // camsim's log is the suite's: an earlier case's moves are not this one's.
    earlierCommands_ = camsim_->commands("PTZK01").size();
  }

  void TearDown() override {
    auto& sync = AppVideoPreviewLogic::sync();
    sync.liveVideoControlStates.remove(kTexture);
    sync.activePlayMode.set(savedMode_);
    // The controller goes first, while the device list, the session and the settings store it was
    // given still exist.
    controller_.reset();
    live_camsim::clearList();
    ConnectFixture::TearDown();
  }


  // The camera, connected, playing in cell kCell and selected on the live page.
  void selectPlayingCamera(const std::string& id) {
    auto info = live_camsim::listEntry(id);
    ASSERT_TRUE(info);
    session_ = info->device();
    ASSERT_EQ(connect(*session_), device::CameraConnectState::connected);
    auto desktop = controller_->services().devices->getDModelById(id);
    ASSERT_TRUE(desktop);
    desktop->ownDevice().haveMotor.set(true);
    desktop->ownDevice().haveMotorValue.set("1");
    auto control = std::make_shared<player_binding::VideoControlState>();
    control->did.set(QString::fromStdString(id));
    control->channel.set(0);
    control->isPlaying.set(true);
    AppVideoPreviewLogic::sync().liveVideoControlStates.put(kTexture, control);
    auto& st = controller_->state();
    st.textureIds.update([](std::vector<int>& ids) { ids[kCell] = kTexture; });
    st.deviceModel.set(desktop);
    st.selectedTextureIndex.set(kCell);
    // Checked here because a missing target would also send nothing, and the cases that expect no
    // commands would then pass without proving anything.
    ASSERT_TRUE(controller_->ptzTargets()._resolvePtzKeyboardTarget());
  }

  // A key as the window system hands it to the application: to the window first.
  void send(QEvent::Type type, int qtKey, bool autoRepeat = false) {
    QKeyEvent event(type, qtKey, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(window_.windowHandle(), &event);
  }
  // Imitates a held key: a real press, then for each repeat a release and a press both marked as
  // automatic, then the real release. With 8 repeats that is 1 + 16 + 1 = 18 events, of which only
  // the first and last may lead to a command.
  void hold(int qtKey, int repeats) {
    send(QEvent::KeyPress, qtKey);
    for (int i = 0; i < repeats; ++i) {
      send(QEvent::KeyRelease, qtKey, true);
      send(QEvent::KeyPress, qtKey, true);
    }
    send(QEvent::KeyRelease, qtKey);
  }

  // What camsim received once a stray command would have arrived.
  std::vector<std::string> settled() {
    // The fixed wait gives an unwanted command time to arrive. After it, moves(0) returns on its
    // first reading, since any count is at least 0.
    QTest::qWait(400);
    return moves(0);
  }
  // Polls the log until enough movement commands are there. A timeout is not reported here:
  // whatever was found is returned, so the caller's comparison shows the difference.
  std::vector<std::string> moves(size_t atLeast) {
    std::vector<std::string> found;
    (void)QTest::qWaitFor([&] {
      // The list is rebuilt on every poll, as the scan starts again from the same place and would
      // otherwise count entries twice.
      found.clear();
      const auto entries = camsim_->commands("PTZK01");
      for (size_t n = earlierCommands_; n < entries.size(); ++n) {
        const std::string text = entries[n].value("command", "");
        // Searching at position 0 only makes this a prefix test, which leaves out the session's
        // other commands.
        if (text.rfind("decoder_control.cgi", 0) == 0) found.push_back(text);
      }
      return found.size() >= atLeast;
    }, 5000);
    return found;
  }

  testsupport::ScopedGlobalLocator locator_;
  QTemporaryDir dir_;
  // Declared before the controller, which holds only a plain pointer to it, so the store is
  // destroyed after its user.
  std::unique_ptr<core::KvStore> box_;
  std::unique_ptr<AppVideoPreviewLogic> controller_;
  std::shared_ptr<device::CameraDevice> session_;
  QWidget window_;
  DesktopPlayMode savedMode_ = DesktopPlayMode::livePlayMode;
  size_t earlierCommands_ = 0;
};

// The start of the upward movement followed by its stop, in the order they must be logged.
const std::vector<std::string> kUpOnce{"decoder_control.cgi?command=0&onestep=0&",
                                       "decoder_control.cgi?command=1&onestep=0&"};

TEST_F(PtzKeysCamsimTest, AHeldUpArrowWritesOneStartAndOneStop) {
  selectPlayingCamera("PTZK01");
  hold(Qt::Key_Up, 8);
  EXPECT_EQ(moves(2), kUpOnce);
  // The call above returns as soon as two commands are there, so a third arriving late shows up
  // only in this second reading.
  EXPECT_EQ(settled(), kUpOnce) << "nothing more";
}

TEST_F(PtzKeysCamsimTest, TheDialogRestsTheKeysAndItsDeviceBindingMovesByW) {
  selectPlayingCamera("PTZK01");
  core::launch(showPtzKeyboardSettingsDialog(&window_, "PTZK01", controller_.get()), "key dialog");
  PtzKeyDialog* dialog = nullptr;
  // The dialog was given window_ as its parent and is therefore found among its children.
  ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = window_.findChild<PtzKeyDialog*>()) && dialog->isVisible(); }));
  hold(Qt::Key_Up, 2);
  EXPECT_TRUE(settled().empty()) << "keys are not used while the dialog is open";

  QTest::mouseClick(dialog->scopeButton(PtzKeyboardConfigScope::device), Qt::LeftButton);
  QTest::mouseClick(dialog->keyButton(PtzKeyboardAction::up), Qt::LeftButton);
  QKeyEvent w(QEvent::KeyPress, Qt::Key_W, Qt::NoModifier, QStringLiteral("w"));
  // The letter goes directly to the dialog's focus widget, whereas hold sends to the main window,
  // the way that must have no effect while the dialog is open.
  QApplication::sendEvent(dialog->focusNode(), &w);
  QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !controller_->state().isPtzKeyBindingDialogOpen.value(); }));
  const auto stored = json::parse(box_->getString("PtzKeyboardProfileDevice_PTZK01").value_or("null"));
  EXPECT_EQ(stored.value("up", 0), 119) << stored.dump();

  hold(Qt::Key_Up, 2);
  EXPECT_TRUE(settled().empty()) << "the up arrow no longer moves this camera";
  hold(Qt::Key_W, 2);
  // Counting still starts at the log position taken in SetUp, so an equal list also proves that
  // neither earlier hold of the up arrow moved the camera.
  EXPECT_EQ(moves(2), kUpOnce);
}

}  // namespace
}  // namespace pages
