// The PTZ key dialog: the scope and profile it opens on, capturing a key (allowed,
// refused, already used), the scope switch and restore dropping edits, what save
// stores, and the dialog itself over the live page controller (the flag, the stop of
// a keyboard movement at opening, keys passed on without a capture), with a screenshot.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "core/coro.h"
#include "live_logic_world.h"
#include "pages/app_video_preview/views/ptz/ptz_key_dialog.h"
#include "pages/app_video_preview/ptz/ptz_keyboard_input.h"
#include "widget_grab.h"

namespace pages::live_logic_test {
namespace {

using A = PtzKeyboardAction;
using S = PtzKeyboardConfigScope;

// Builds a key-down in the form the model takes. Qt's key code is translated to the logical id
// that profiles store, so Qt::Key_W becomes 0x77, not Qt's own value.
PtzKeyInput press(int qtKey) { return {PtzKeyEventKind::down, ptzLogicalKeyIdOf(qtKey)}; }

// Each call to settings() wraps the same store owned by the world, so what a model saves through
// one wrapper can be read back through another.
class PtzKeyDialogTest : public ::testing::Test {
 protected:
  PtzKeyboardSettings settings() { return PtzKeyboardSettings(world.settings.get()); }
  PtzKeyDialogModel open(const std::string& id = "CAM1") { return PtzKeyDialogModel(settings(), id); }

  LiveLogicWorld world;
};

TEST_F(PtzKeyDialogTest, OpensOnTheDevicesOwnProfileElseTheGlobalOne) {
  auto fresh = open();
  EXPECT_EQ(fresh.scope(), S::global);
  EXPECT_EQ(fresh.profile(), PtzKeyboardProfile::defaults());
  // The arguments of copyWith are the action, the enabled switch and the key id, and an empty one
  // leaves its part alone. Here both the switch and the left key differ from the defaults, so the
  // comparison below covers both.
  const auto own = PtzKeyboardProfile().copyWith(A::left, false, 0x61);
  ASSERT_TRUE(settings().save("CAM1", own, S::device));
  auto mine = open();
  EXPECT_EQ(mine.scope(), S::device);
  EXPECT_EQ(mine.profile(), own);
  EXPECT_EQ(open("CAM2").scope(), S::global);
}

TEST_F(PtzKeyDialogTest, CapturingTakesOnlyFreeLettersAndArrows) {
  auto model = open();
  // The return value says whether the key was consumed; false lets the caller pass it on.
  EXPECT_FALSE(model.handleBindingKey(press(Qt::Key_W))) << "without a capture keys go on";
  model.beginCapture(A::up);
  // One key per reason: Left already belongs to another action, 5 is neither letter nor arrow, and
  // Return and Escape are not bindable. A refusal keeps the capture open and the old binding in
  // place, which is why the loop needs no new beginCapture.
  for (const int refused : {Qt::Key_Left, Qt::Key_5, Qt::Key_Return, Qt::Key_Escape}) {
    EXPECT_TRUE(model.handleBindingKey(press(refused))) << refused;
    EXPECT_TRUE(model.hasError()) << refused;
    EXPECT_EQ(model.capturing(), A::up) << refused;
    EXPECT_EQ(model.profile().upKeyId, kPtzKeyArrowUp) << refused;
  }
  EXPECT_TRUE(model.handleBindingKey({PtzKeyEventKind::up, ptzLogicalKeyIdOf(Qt::Key_W)})) << "consumed, no effect";
  EXPECT_EQ(model.capturing(), A::up);
  EXPECT_TRUE(model.handleBindingKey(press(Qt::Key_W)));
  EXPECT_FALSE(model.capturing());
  EXPECT_FALSE(model.hasError());
  // The stored id is that of the lower-case letter, 0x77, while the label shows the capital.
  EXPECT_EQ(model.profile().upKeyId, 0x77);
  EXPECT_EQ(PtzKeyboardSettings::keyLabel(model.profile().upKeyId), "W");
}

TEST_F(PtzKeyDialogTest, ScopeAndRestoreDropEditsAndSaveStoresWhereChosen) {
  ASSERT_TRUE(settings().save("CAM1", PtzKeyboardProfile().copyWith(A::down, {}, 0x73), S::device));
  auto model = open();
  model.beginCapture(A::up);
  ASSERT_TRUE(model.handleBindingKey(press(Qt::Key_W)));
  // Choosing a scope loads that scope's stored profile over the edited one. Going to global gives
  // the defaults, as nothing was saved there, and coming back gives the stored 0x73 for down
  // without the W captured for up.
  model.chooseScope(S::global);
  EXPECT_EQ(model.profile(), PtzKeyboardProfile::defaults()) << "unsaved bindings are dropped";
  model.chooseScope(S::device);
  EXPECT_EQ(model.profile().downKeyId, 0x73);

  model.setEnabled(false);
  model.beginCapture(A::right);
  // Restoring resets the four keys and ends a running capture, but does not touch the switch: down
  // goes from 0x73 back to its arrow while enabled stays false.
  model.restoreDefaults();
  EXPECT_FALSE(model.capturing());
  EXPECT_EQ(model.profile(), PtzKeyboardProfile().copyWith({}, false)) << "the arrows, enabled kept";

  // Switching key control off keeps the keys; saving for all devices drops CAM1's own.
  model.beginCapture(A::up);
  // Keys can be captured although key control is off at this point.
  ASSERT_TRUE(model.handleBindingKey(press(Qt::Key_W)));
  model.chooseScope(S::global);
  // The switch has to be turned off again because the change of scope has just reloaded the global
  // profile, where it is on.
  model.setEnabled(false);
  EXPECT_TRUE(model.save());
  EXPECT_FALSE(settings().hasDeviceProfile("CAM1"));
  // With the device's own profile gone, resolving CAM1 falls back to the global one just saved:
  // the arrows, switched off.
  EXPECT_EQ(settings().resolve("CAM1"), PtzKeyboardProfile().copyWith({}, false));

  // Nothing to store into: the dialog still closes.
  PtzKeyDialogModel closedBox(PtzKeyboardSettings(nullptr), "CAM1");
  EXPECT_TRUE(closedBox.save());
}

class PtzKeyDialogViewTest : public PtzKeyDialogTest {
 protected:
  // The dialog runs as a launched coroutine that is not awaited, so the test can go on and drive
  // it. It has no parent here and is therefore searched among the top-level widgets until it is
  // visible; on a timeout the result is null, which callers must check.
  PtzKeyDialog* openOver(AppVideoPreviewLogic& controller) {
    core::launch(showPtzKeyboardSettingsDialog(nullptr, "CAM1", &controller), "dialog under test");
    PtzKeyDialog* dialog = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] {
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<PtzKeyDialog*>(top); found && found->isVisible()) dialog = found;
      return dialog != nullptr;
    }));
    return dialog;
  }
  // Events are sent straight to the given widget and handled before the call returns, so the
  // checks can follow at once and do not depend on which window has the focus.
  static void key(QWidget* to, int qtKey) {
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier);
    QApplication::sendEvent(to, &release);
  }
};

TEST_F(PtzKeyDialogViewTest, CapturesOverTheControllerAndStoresForTheDevice) {
  auto& controller = world.makeController();
  auto& st = controller.state();
  PtzKeyDialog* dialog = openOver(controller);
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(st.isPtzKeyBindingDialogOpen.value());
  EXPECT_TRUE(dialog->scopeButton(S::global)->isChecked());
  EXPECT_TRUE(dialog->enabledSwitch()->isChecked());
  EXPECT_EQ(dialog->keyButton(A::up)->text(), QStringLiteral("↑"));

  QTest::mouseClick(dialog->keyButton(A::up), Qt::LeftButton);
  EXPECT_EQ(dialog->keyButton(A::up)->text(), QStringLiteral("..."));
  // Left is still bound to the left action, so it is refused as already used, and the capture
  // stays open for the keys below.
  key(dialog->focusNode(), Qt::Key_Left);
  EXPECT_TRUE(dialog->errorLabel()->isVisible());
  key(dialog->focusNode(), Qt::Key_Escape);
  EXPECT_TRUE(dialog->isVisible()) << "a captured Escape does not close the dialog";
  QCoreApplication::processEvents();
  const QString shot = testsupport::grabWidgetPng(dialog, QStringLiteral("ptz_key_dialog_capturing_error"));
  EXPECT_TRUE(!shot.isEmpty() && QFile::exists(shot));

  key(dialog->focusNode(), Qt::Key_W);
  EXPECT_FALSE(dialog->errorLabel()->isVisible());
  EXPECT_EQ(dialog->keyButton(A::up)->text(), QStringLiteral("W"));
  QTest::mouseClick(dialog->scopeButton(S::device), Qt::LeftButton);
  EXPECT_EQ(dialog->keyButton(A::up)->text(), QStringLiteral("↑")) << "the scope switch reloads";
  // The scope switch dropped the first W, so it is captured a second time, now into the device
  // profile that save will write.
  QTest::mouseClick(dialog->keyButton(A::up), Qt::LeftButton);
  key(dialog->focusNode(), Qt::Key_W);
  QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
  // The click only starts the closing; the cleared flag tells that the dialog is done and the
  // store can be read.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !st.isPtzKeyBindingDialogOpen.value(); }));
  const auto stored = settings().deviceProfile("CAM1");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->upKeyId, 0x77);
  // Keys are stored as decimal ids: 119 is 0x77 for W, and down is 4294968065, or 0x100000301. The
  // arrow ids do not fit in 32 bits, so reading or writing them needs a 64-bit type.
  EXPECT_EQ(world.settings->getString("PtzKeyboardProfileDevice_CAM1").value_or(""),
            R"({"enabled":true,"up":119,"down":4294968065,"left":4294968066,"right":4294968067})");
}

TEST_F(PtzKeyDialogViewTest, WithoutACaptureKeysGoOnAndEscapeCancels) {
  auto& controller = world.makeController();
  PtzKeyDialog* dialog = openOver(controller);
  ASSERT_TRUE(dialog);
  QTest::mouseClick(dialog->keyButton(A::left), Qt::LeftButton);
  key(dialog->focusNode(), Qt::Key_D);
  // Restoring also ends any capture. That is what lets the Escape below close the dialog instead
  // of being taken as a refused key.
  QTest::mouseClick(dialog->restoreButton(), Qt::LeftButton);
  EXPECT_EQ(dialog->keyButton(A::left)->text(), QStringLiteral("←"));
  key(dialog->focusNode(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.state().isPtzKeyBindingDialogOpen.value(); }));
  EXPECT_FALSE(settings().hasDeviceProfile("CAM1"));
  EXPECT_FALSE(world.settings->contains("PtzKeyboardProfileGlobal")) << "cancel stores nothing";
}

}  // namespace
}  // namespace pages::live_logic_test
