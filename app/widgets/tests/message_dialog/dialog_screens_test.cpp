// Screenshots of every shared dialog, alert and the sheet with the texts their callers
// pass, the snack message, the toasts and the small controls, in the light and the dark
// theme (test-output/screenshots/dialog_*_light.png, ..._dark.png).
#include <gtest/gtest.h>

#include <QTest>
#include <functional>

#include "core/overlay_messages.h"
#include "dialog_world.h"
#include "widget_grab.h"
#include "widgets/controls/custom_check_box.h"
#include "widgets/controls/pagination_controls.h"
#include "widgets/controls/wheel_step_picker.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/message_dialog/alert_prompts.h"
#include "widgets/message_dialog/choice_sheet.h"
#include "widgets/message_dialog/confirm_dialogs.h"
#include "widgets/message_dialog/registration_tips_dialog.h"
#include "widgets/message_dialog/saved_position_conflict_dialog.h"
#include "widgets/message_dialog/snack_messages.h"

using namespace std::chrono_literals;

namespace widgets::dialog_test {
namespace {

// Each test runs once for each theme in the suite's instantiation at the end, and the theme also
// goes into the picture's file name, so the two runs do not overwrite each other.
class DialogScreensTest : public DialogWorld, public ::testing::WithParamInterface<shell::AppThemeMode> {
 protected:
  void SetUp() override {
    DialogWorld::SetUp();
    // Comes before a test opens anything, so the dialogs are built with the theme already chosen.
    useTheme(GetParam());
  }
  // Opens a dialog, takes its picture, and closes it by removing its route.
  template <typename Task>
  void shootDialog(const char* name, std::function<Task()> open) {
    // The task is kept until the dialog has been closed, but its answer is not read; only the
    // picture matters. `Task` is a template parameter because the dialogs answer with different
    // types: a bool, a text or a struct.
    auto pending = open();
    settle();
    // An expectation and not an assertion, so one missing dialog is reported under its name and
    // the others still get their pictures.
    EXPECT_NE(shownDialog(), nullptr) << name;
    shoot(QString::fromLatin1(name));
    navigator->pop();
    settle();
  }
};

using BoolTask = QCoro::Task<std::optional<bool>>;

TEST_P(DialogScreensTest, EveryDialogAlertAndTheSheet) {
  QWidget* c = pageButton;
  // The entries are functions and not tasks: calling a show function opens its dialog, so a list
  // of tasks would put them all on screen together. `c` is copied into each lambda that needs a
  // context.
  const std::vector<std::pair<const char*, std::function<BoolTask()>>> dialogs = {
      {"dialog_bool", [c] { return showBoolDialog(c, "保存", "被涂盖的区域，摄像机不再进行运动侦测和报警推送，确定保存吗？"); }},
      {"dialog_motion",
       [c] {
         return showMotionMessageDialog(
             c, "关闭后，该设备不再只是针对人体形状进行运动侦测和录像，这可能会增加误报概率，提高电池电力消耗。");
       }},
      {"dialog_motion_two",
       [c] {
         return showMotionMessageDialogTwo(
             c, "确定切换为“超级省电模式”吗？",
             "摄像机处于超级省电模式，只有运动侦测才会唤醒设备，App无法唤醒设备。此模式电池电力消耗最少。");
       }},
      {"dialog_alert_same_time", [] { return showSameTimeMessageDialog("该时间段设置已存在，无需重新添加"); }},
      {"dialog_alert_type_one",
       [] { return showMessageTypeOneDialog("由于开启了AOV模式，暂时无法使用该功能，请关闭AOV模式后再尝试"); }},
      {"dialog_alert_fire_on", [] { return showTurnOnFireDetectDialog(); }},
      {"dialog_alert_fire_night", [] { return showFireDetectNightVisionDialog(); }},
      {"dialog_alert_plan_aov", [] { return showPlanQuanCaiToZhiNengMessageDialog(); }},
      {"dialog_alert_switch_aov", [] { return showQuanCaiToZhiNengMessageDialog(); }},
      {"dialog_alert_off_cloud", [c] { return showOffCloudMessageDialog(c); }},
      {"dialog_alert_cloud_sim", [c] { return showOpenCloudSIMCardMessageDialog(c); }},
      {"dialog_alert_low_power_cloud",
       [c] {
         return showLowPowerCloudDialog(c, "云视频录像", "关闭之后，云端将不会保存您的视频，当前云存储服务时间不会延长");
       }},
  };
  for (const auto& [name, open] : dialogs) shootDialog<BoolTask>(name, open);
  // The sheet answers a text and the conflict dialog a struct, so neither fits the list of bool
  // tasks above.
  shootDialog<QCoro::Task<std::optional<QString>>>("dialog_sheet", [c] {
    return showSheetMotionAlarmTypeDialog(c, {"不录像", "24小时录像", "计划录像", "移动侦测录像", "智能录像模式"});
  });
  shootDialog<QCoro::Task<LiveSavedPositionConflictResult>>("dialog_saved_position_conflict",
                                                             [c] { return showLiveSavedPositionConflictDialog(c); });
  // Lasts until the end of the test, so both pictures of the sign-up tips show the same edition.
  ScopedEdition edition("Corvane Durud");
  // The two widths lie on either side of the change of form: at 1000 the QR picture stands beside
  // the text, at 520 above it. The change comes at 542.
  window->resize(1000, 640);
  shootDialog<BoolTask>("dialog_registration_tips_wide", [c] { return showRegistrationTipsDialog(c); });
  window->resize(520, 640);
  shootDialog<BoolTask>("dialog_registration_tips_narrow", [c] { return showRegistrationTipsDialog(c); });
}

TEST_P(DialogScreensTest, SnackToastsAndTheSuccessCard) {
  // The fake clock drives the animations, so each picture is taken at an exact moment without real
  // waiting. It is declared before `installed` and therefore outlives the scope that refers to it.
  core::FakeClock clock;
  core::ScopedClock installed{clock};
  showGetSnackBar("设置成功");
  // Moves past the whole entry animation; a picture taken earlier would catch the message on its
  // way in.
  clock.advance(core::kSnackAnimation);
  shoot(QStringLiteral("dialog_snack"));
  core::Snack::hide();
  auto toast = core::Toast::toast(pageButton, "复制成功", core::ToastPostion::bottom);
  clock.advance(core::Toast::kFadeIn);
  shoot(QStringLiteral("dialog_toast_bottom"));
  // The gap between the two toasts passes on the fake clock and costs the run no time.
  clock.advance(5s);
  auto success = core::CustomeToast::success(pageButton, "保存成功");
  clock.advance(core::Toast::kFadeIn);
  shoot(QStringLiteral("dialog_success_toast"));
  clock.advance(5s);
}

TEST_P(DialogScreensTest, TheSmallControls) {
  // The page owns the panel but its layout does not manage it, so the panel gets a fixed geometry
  // below and is deleted with the page.
  auto* panel = new QWidget(navigator->currentPage());
  // A plain child widget paints no background of its own. With this set it fills itself with the
  // palette's `Window` colour, which is why that role is given the theme's scaffold colour.
  panel->setAutoFillBackground(true);
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, colourOf(currentTheme().scaffoldBackground));
  panel->setPalette(palette);
  auto* column = new QVBoxLayout(panel);
  auto* on = new CustomCheckBox(true, "记住操作，不再提示", {});
  auto* off = new CustomCheckBox(false, "不再提醒", {});
  auto* waiting = new CustomCheckBox(true, "不再提醒", {});
  // Puts this box into its waiting state, so the picture shows it next to an ordinary ticked and
  // unticked one.
  waiting->waitLoading.set(true);
  column->addWidget(on);
  column->addWidget(off);
  column->addWidget(waiting);
  column->addWidget(buildPaginationControls(1, 0, 0, currentTheme(), {}));
  column->addWidget(buildPaginationControls(5, 2, 0, currentTheme(), {}));
  QStringList hours;
  // Pads to two digits in base ten: 7 becomes "07", and the list runs from "00" to "23".
  for (int h = 0; h < 24; ++h) hours << QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0'));
  // The wheel and the step picker around it share this one controller, so the jump to item 8 below
  // moves the wheel to "08".
  FixedExtentScrollController controller;
  auto* picker = new WheelStepPicker(new FixedExtentPicker(hours, 36, controller), controller, 24);
  controller.jumpToItem(8);
  column->addWidget(picker);
  panel->setGeometry(0, 0, 360, 560);
  // The page is already visible, and a child added to a visible parent stays hidden until it is
  // shown. `raise` then puts it above the page's label and button.
  panel->show();
  panel->raise();
  shoot(QStringLiteral("dialog_controls"));
}

INSTANTIATE_TEST_SUITE_P(Themes, DialogScreensTest,
                         ::testing::Values(shell::AppThemeMode::light, shell::AppThemeMode::dark));

}  // namespace
}  // namespace widgets::dialog_test
