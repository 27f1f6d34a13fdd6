// PTZ by keyboard on the live page controller: one start per hold however many repeats
// come, one stop on release, the last held key decides, the profile of the device
// (or the global one) binds the keys, and keys are left alone while the key dialog is
// open, a text field has the focus or nothing can be moved.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include "pages/app_video_preview/ptz/ptz_support.h"
#include "live_logic_world.h"
#include "recording_direction_motors.h"
#include "model/interface/i_small_providers.h"
#include "model/interface/provider_types.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/ptz/ptz_keyboard_input.h"
#include "pages/app_video_preview/ptz/ptz_keyboard_input.h"
#include "player_binding/video_control_state.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages::live_logic_test {
namespace {

using D = DirectionMovement;
using widgets::DesktopPlayMode;

using Move = MotorCall;

// Dereferences the result of ptzMotorCommandsOf without a check, so the direction must be one of
// the four real ones: D::center has no command pair. The record reads command, camera id, motor,
// and motor 0 is what a camera without several motors is expected to get.
Move start(const std::string& id, D direction, int64_t motor = 0) {
  return {ptzMotorCommandsOf(direction)->start, id, motor};
}
Move stop(const std::string& id, D direction, int64_t motor = 0) {
  return {ptzMotorCommandsOf(direction)->stop, id, motor};
}

// Two cameras play in cells 2 and 4 under textures 11 and 12, with CAM1 selected. Key events are
// built by hand and passed straight to handlePtzKeyboardEvent, so no window needs the focus. The
// return value tells whether the key was taken, and the recording provider tells what reached the
// motors.
class PtzKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.listCamera("CAM1");
    world.listCamera("CAM2");
    // The recorder is registered before the controller is made, so a motor lookup made while it is
    // being built finds the recorder too.
    world.locator->put<model::IMotorProvider>(motors);
    controller = &world.makeController();
    auto& sync = AppVideoPreviewLogic::sync();
    // sync() is reached without a controller and its state outlasts the test. The play mode is
    // therefore saved here and put back in TearDown, or the next test would inherit it.
    savedMode = sync.activePlayMode.value();
    sync.activePlayMode.set(DesktopPlayMode::livePlayMode);
    showInCell("CAM1", 2, 11);
    showInCell("CAM2", 4, 12);
    select("CAM1", 2);
  }
  void TearDown() override {
    auto& sync = AppVideoPreviewLogic::sync();
    // These are the two textures SetUp hands to showInCell. A test that shows a camera under
    // another texture has to remove that one itself.
    for (const int texture : {11, 12}) sync.liveVideoControlStates.remove(texture);
    sync.activePlayMode.set(savedMode);
  }

  // The texture number is the link between cell and camera: the control state is stored under it
  // and the cell's place in textureIds holds it, as ids[2] = 11 for CAM1. The camera must have
  // been listed first, and the cell must lie inside textureIds because the index is not checked.
  void showInCell(const std::string& id, int cell, int texture) {
    auto control = std::make_shared<player_binding::VideoControlState>();
    control->did.set(QString::fromStdString(id));
    control->channel.set(0);
    control->isPlaying.set(true);
    AppVideoPreviewLogic::sync().liveVideoControlStates.put(texture, control);
    controller->state().textureIds.update([&](std::vector<int>& ids) { ids[static_cast<size_t>(cell)] = texture; });
    auto entry = controller->services().devices->getDModelById(id);
    ASSERT_TRUE(entry);
    // Both the motor flag and the kind are set; kind "1" is a camera that can pan and tilt.
    entry->ownDevice().haveMotor.set(true);
    entry->ownDevice().haveMotorValue.set("1");
  }
  // Sets the device and the cell separately, so a test can make them disagree. Cell -1 leaves the
  // camera selected with no cell chosen.
  std::shared_ptr<model::DeviceDesktop> select(const std::string& id, int cell) {
    auto entry = controller->services().devices->getDModelById(id);
    controller->state().deviceModel.set(entry);
    controller->state().selectedTextureIndex.set(cell);
    return entry;
  }

  bool key(QEvent::Type type, int qtKey, bool repeat = false) {
    QKeyEvent event(type, qtKey, Qt::NoModifier, QString(), repeat);
    return controller->ptzTargets().handlePtzKeyboardEvent(event);
  }
  bool down(int qtKey) { return key(QEvent::KeyPress, qtKey); }
  bool up(int qtKey) { return key(QEvent::KeyRelease, qtKey); }
  // One automatic repeat as X11 sends it: a release and a press, both marked.
  bool repeat(int qtKey) { return key(QEvent::KeyRelease, qtKey, true) && key(QEvent::KeyPress, qtKey, true); }
  // Runs pending events before reading, so calls still waiting in the event loop are counted. The
  // list is not emptied, so each expectation covers everything since the test began.
  std::vector<Move> sent() {
    QCoreApplication::processEvents();
    return motors->calls;
  }

  LiveLogicWorld world;
  std::shared_ptr<RecordingDirectionMotors> motors = std::make_shared<RecordingDirectionMotors>();
  // Points at the controller that world handed out by reference; the fixture does not delete it.
  AppVideoPreviewLogic* controller = nullptr;
  DesktopPlayMode savedMode = DesktopPlayMode::livePlayMode;
};

TEST_F(PtzKeysTest, AHeldKeyStartsOnceAndItsReleaseStops) {
  EXPECT_TRUE(down(Qt::Key_Up));
  // Each round sends a marked release and a marked press. Both must be taken, yet neither may
  // reach the motor: a marked release treated as a real one would give a stop and a start per
  // round.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(repeat(Qt::Key_Up)) << "repeat " << i;
  EXPECT_EQ(controller->state().ptzControlDirection.value(), D::up);
  EXPECT_EQ(sent(), (std::vector<Move>{start("CAM1", D::up)}));
  EXPECT_TRUE(up(Qt::Key_Up));
  EXPECT_EQ(sent(), (std::vector<Move>{start("CAM1", D::up), stop("CAM1", D::up)}));
  EXPECT_EQ(controller->state().ptzControlDirection.value(), D::center);
  EXPECT_FALSE(up(Qt::Key_Up)) << "a key no longer held is not ours";
  // repeat() joins its two events with &&, so a refused release ends it and the press is not sent.
  EXPECT_FALSE(repeat(Qt::Key_Up));
}

TEST_F(PtzKeysTest, TheLastHeldKeyDecides) {
  EXPECT_TRUE(down(Qt::Key_Left));
  EXPECT_TRUE(down(Qt::Key_Right));
  EXPECT_TRUE(up(Qt::Key_Right));
  EXPECT_TRUE(up(Qt::Key_Left));
  // Pressing right while left is held stops left before starting right. Releasing right falls back
  // to left, which is still down, so left starts a second time, and only the last release ends
  // with a stop alone. That makes six calls for four key events.
  EXPECT_EQ(sent(), (std::vector<Move>{start("CAM1", D::left), stop("CAM1", D::left), start("CAM1", D::right),
                                       stop("CAM1", D::right), start("CAM1", D::left), stop("CAM1", D::left)}));
  EXPECT_TRUE(controller->ptzTargets().pressedPtzKeyIds().empty());
}

// Each row closes one gate, tries a press and a release, and opens the gate again. The undo must
// restore the exact state, or the following rows would be refused for the wrong reason and the
// press at the end would fail.
TEST_F(PtzKeysTest, KeysAreLeftAloneWhenNothingMayMove) {
  auto& st = controller->state();
  auto entry = controller->services().devices->getDModelById("CAM1");
  QWidget window;
  // The window owns the edit and is declared before the rows, whose lambdas refer to both.
  auto* edit = new QLineEdit(&window);
  auto* column = new QVBoxLayout(&window);
  column->addWidget(edit);
  struct Row {
    const char* what;
    std::function<void()> change, undo;
  };
  // In the row "no cell shows it" the device stays CAM1 while the chosen cell becomes 4, where
  // CAM2 plays, so device and cell no longer match. The profile row saves a switched-off global
  // profile and then a default one, which CAM1 follows because it has none of its own.
  const Row rows[] = {
      {"key dialog open", [&] { st.isPtzKeyBindingDialogOpen.set(true); }, [&] { st.isPtzKeyBindingDialogOpen.set(false); }},
      {"text field focused",
       [&] {
         window.show();
         QApplication::setActiveWindow(&window);
         edit->setFocus();
         // The window system grants focus some time after the request, so the row waits until the
         // controller's own check sees it. A failed ASSERT here leaves only the lambda; the loop
         // goes on.
         ASSERT_TRUE(QTest::qWaitFor([] { return LivePtzTargets::_isEditableTextFocused(); }));
       },
       [&] { window.hide(); }},
      {"no selection", [&] { st.deviceModel.set(nullptr); }, [&] { st.deviceModel.set(entry); }},
      {"calibrating", [&] { st.isPtzAdjust.set(true); }, [&] { st.isPtzAdjust.set(false); }},
      {"not live play", [] { AppVideoPreviewLogic::sync().activePlayMode.set(DesktopPlayMode::recordPlayMode); },
       [] { AppVideoPreviewLogic::sync().activePlayMode.set(DesktopPlayMode::livePlayMode); }},
      {"no cell shows it", [&] { st.selectedTextureIndex.set(4); }, [&] { st.selectedTextureIndex.set(2); }},
      {"profile off",
       [&] { ASSERT_TRUE(PtzKeyboardSettings(world.settings.get()).save("", PtzKeyboardProfile().copyWith({}, false), PtzKeyboardConfigScope::global)); },
       [&] { ASSERT_TRUE(PtzKeyboardSettings(world.settings.get()).save("", PtzKeyboardProfile(), PtzKeyboardConfigScope::global)); }},
  };
  for (const auto& row : rows) {
    row.change();
    EXPECT_FALSE(down(Qt::Key_Up)) << row.what;
    // The release is refused as well, since the refused press was never recorded as held.
    EXPECT_FALSE(up(Qt::Key_Up)) << row.what;
    row.undo();
  }
  EXPECT_FALSE(down(Qt::Key_Q)) << "a key the profile does not bind";
  EXPECT_FALSE(down(Qt::Key_Escape));
  // Checked once for all rows, so a single call from any gate fails here.
  EXPECT_TRUE(sent().empty());
  // Every gate undone: the key moves again.
  EXPECT_TRUE(down(Qt::Key_Up));
  EXPECT_EQ(sent().size(), 1u);
}

// Passes widgets straight to the check, so the window is never shown and nothing needs the focus.
// A null widget stands for an application where nothing has it.
TEST_F(PtzKeysTest, TheFocusedWidgetDecidesWhetherTextHasTheKeys) {
  QWidget window;
  auto* readOnly = new QLineEdit(&window);
  readOnly->setReadOnly(true);
  // The spin box brings its own line edit as a child; findChild fetches that inner widget, so the
  // row tests text input nested in another control.
  auto* spin = new QSpinBox(&window);
  const struct {
    const char* what;
    const QWidget* widget;
    bool editable;
  } rows[] = {
      {"line edit", new QLineEdit(&window), true},
      {"read-only line edit", readOnly, false},
      {"inside a spin box", spin->findChild<QLineEdit*>(), true},
      {"button", new QPushButton(&window), false},
      {"nothing", nullptr, false},
  };
  for (const auto& row : rows) EXPECT_EQ(isInsideEditableText(row.widget), row.editable) << row.what;
}

TEST_F(PtzKeysTest, TheDevicesOwnProfileBindsItsKeysAndOthersFollowTheGlobalOne) {
  PtzKeyboardSettings settings(world.settings.get());
  // The action up is bound to 0x77, which the presses of Qt::Key_W below reach. Ids in a profile
  // are thus not the Qt key codes, and the new binding replaces the arrow instead of joining it.
  ASSERT_TRUE(settings.save("CAM1", PtzKeyboardProfile().copyWith(PtzKeyboardAction::up, {}, 0x77),
                            PtzKeyboardConfigScope::device));
  EXPECT_FALSE(down(Qt::Key_Up)) << "the up arrow is no longer bound for CAM1";
  EXPECT_TRUE(down(Qt::Key_W));
  EXPECT_TRUE(up(Qt::Key_W));
  // CAM2 has no profile of its own, so the up arrow works there while CAM1's change stays with
  // CAM1. The switch comes after W is released, so no held key crosses from one camera to the
  // other.
  select("CAM2", 4);
  EXPECT_TRUE(down(Qt::Key_Up));
  EXPECT_TRUE(up(Qt::Key_Up));
  EXPECT_EQ(sent(), (std::vector<Move>{start("CAM1", D::up), stop("CAM1", D::up), start("CAM2", D::up),
                                       stop("CAM2", D::up)}));
}

TEST_F(PtzKeysTest, AMultiMotorCameraUsesThePanelsMotorAndTheSelectedCellsComeNext) {
  // With no single cell chosen, the target has to come from selectedItems. Cell 7 shows nothing
  // and is passed over; cell 2 shows CAM1 and is used.
  auto entry = select("CAM1", -1);
  controller->state().selectedItems.set({7, 2});
  entry->ownDevice().supportMultiMotor.set(6);
  // The panel's id 9 comes out as motor 2 in the calls below, and the stop names the same motor as
  // the start.
  entry->currentMotorId.set(9);
  EXPECT_TRUE(down(Qt::Key_Down));
  EXPECT_TRUE(up(Qt::Key_Down));
  EXPECT_EQ(sent(), (std::vector<Move>{start("CAM1", D::down, 2), stop("CAM1", D::down, 2)}));
}

TEST_F(PtzKeysTest, EndingControlStopsTheMoveAndForgetsHeldKeys) {
  EXPECT_TRUE(down(Qt::Key_Right));
  controller->cancelPtzKeyboardControl();  // a pause of the device, a tap, the dialog ...
  EXPECT_EQ(sent(), (std::vector<Move>{start("CAM1", D::right), stop("CAM1", D::right)}));
  EXPECT_EQ(controller->state().ptzControlDirection.value(), D::center);
  // The key is still down physically, but cancelling emptied the held list, so its repeats count
  // as foreign until a fresh press.
  EXPECT_FALSE(repeat(Qt::Key_Right)) << "a key held through the end starts nothing";
  EXPECT_FALSE(up(Qt::Key_Right));
  EXPECT_EQ(sent().size(), 2u);

  // Another motor chosen in the panel ends control with one stop.
  EXPECT_TRUE(down(Qt::Key_Left));
  // Waits for the coroutine to finish, so the stop it sends is recorded before the count. Two
  // calls from the right key and two from the left make four.
  QCoro::waitFor(controller->right().stopPtzMovementBeforeSwitchMotor(1));
  EXPECT_EQ(sent().size(), 4u);
  EXPECT_EQ(sent().back(), stop("CAM1", D::left));
  EXPECT_TRUE(controller->ptzTargets().pressedPtzKeyIds().empty());

  // The target changing under a held key ends control too.
  EXPECT_TRUE(down(Qt::Key_Right));
  EXPECT_TRUE(down(Qt::Key_Up));
  // Empties the cell of the selected camera while right and up are both held and up is moving.
  controller->state().textureIds.update([](std::vector<int>& ids) { ids[2] = -1; });
  EXPECT_TRUE(up(Qt::Key_Up));
  // Releasing up would normally fall back to right, as in TheLastHeldKeyDecides. With the target
  // gone the last call stays the stop, still addressed to CAM1, and right is forgotten too.
  EXPECT_EQ(sent().back(), stop("CAM1", D::up));
  EXPECT_TRUE(controller->ptzTargets().pressedPtzKeyIds().empty());
}

}  // namespace
}  // namespace pages::live_logic_test
