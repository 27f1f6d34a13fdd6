// Timed full colour on the settings page over the scripted provider: what the timed
// row's selector and the sheet's "确定" send, the page's custom period tied to the
// camera's, the AOV lock-out, the timing sheet and the hours dialog as a user drives
// them, and the texts of the timed status, the two periods and the tips picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include "core/coro.h"
#include "core/overlay_messages.h"
#include "device_setting_world.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_setting/widgets/video_manage/full_colour_card.h"
#include "pages/app_device_setting/widgets/video_manage/full_colour_texts.h"
#include "pages/app_device_setting/widgets/video_manage/install_tips_dialog.h"
#include "pages/app_device_setting/widgets/video_manage/timing_sheet.h"
#include "translations/app_translation_service.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages::device_setting_test {
namespace {

using namespace std::chrono_literals;
using enum NightVisionMode;

// Looks through the descendants of the top-level widgets and returns the text of the first message
// frame that is not explicitly hidden, or an empty string when none is up. isHidden() tests the
// frame's own flag, so a frame inside a window that was not shown still counts.
QString shownSnack() {
  for (QWidget* top : QApplication::topLevelWidgets())
    for (auto* frame : top->findChildren<QFrame*>("snackMessage"))
      if (!frame->isHidden())
        if (auto* label = frame->findChild<QLabel*>("overlayText")) return label->text();
  return {};
}

class TimedFullColourTest : public DeviceSettingTest {
 protected:
  // The message is hidden before the base class tears its world down, so that text left by one
  // test is not found by shownSnack() in the next.
  void TearDown() override {
    core::Snack::hide();
    DeviceSettingTest::TearDown();
  }
  // Builds the camera, selects it and lets its load finish. The period has to be set before
  // select(), because the load derives the page's night mode from these fields. The fixed values,
  // night mode 1 with full-colour mode 0, start the page on follow light, so a later timed
  // selection is a real change.
  VideoManageLogic& open(int64_t start, int64_t end) {
    cam_ = camera("C", "Front door");
    cam_->support_full_color_night_vision_mode.set(1);
    cam_->night_vision_mode.set(1);
    cam_->full_color_mode.set(0);
    cam_->full_color_show.set(7);
    cam_->full_color_start.set(start);
    cam_->full_color_end.set(end);
    AppDeviceSettingLogic& logic = makeSettings({cam_});
    EXPECT_NO_FATAL_FAILURE(select("C"));
    advance(3s);
    // The calls made by the load are dropped here, so sends() reports only what the test itself
    // triggers.
    scripted_->calls.clear();
    return logic.videoManage();
  }
  // Keeps the order of the calls, since the tests compare whole sequences. rfind(prefix, 0) == 0
  // is a starts-with test; reads and other commands the provider recorded are left out.
  std::vector<std::string> sends() const {
    std::vector<std::string> sent;
    for (const auto& call : scripted_->calls)
      if (call.rfind("fullColor", 0) == 0 || call.rfind("nightMode", 0) == 0) sent.push_back(call);
    return sent;
  }
  model::ModelPtr cam_;
};

TEST_F(TimedFullColourTest, TheTimedSelectorSendsAStoredPeriodAtOnceAndOpensTheSheetWithoutOne) {
  VideoManageLogic& night = open(20, 8);
  EXPECT_TRUE(runOnClock(night.dinshiClick()));
  EXPECT_EQ(sends(), (std::vector<std::string>{"fullColorNightMode C", "fullColorChildMode C"}));
  // The camera stays in night mode 1; the timed choice is carried by full_color_mode, which goes
  // from 0 to 2.
  EXPECT_EQ(cam_->night_vision_mode.value(), 1);
  EXPECT_EQ(cam_->full_color_mode.value(), 2);
  EXPECT_EQ(night.selectedNightVisionMode.value(), NightVisionQuanCai_dinshi);
  EXPECT_FALSE(openDialog<TimingSheet>());

  // No period stored: the sheet opens, the hours and the choice are left as they were.
  scripted_->calls.clear();
  cam_->full_color_start.set(0);
  cam_->full_color_end.set(0);
  // 7 and true differ from the camera's cleared period, so a click that overwrote the hours or the
  // choice while opening the sheet would show up below.
  night.startHour.set(7);
  night.full_color_select.set(true);
  auto done = std::make_shared<bool>(false);
  // The coroutine takes its data as parameters, which are copied into its frame; captures would
  // die with the temporary lambda. The flag is shared, so it stays valid however long the click
  // handler waits.
  core::launch([](VideoManageLogic& logic, std::shared_ptr<bool> flag) -> QCoro::Task<void> {
    co_await logic.dinshiClick();
    *flag = true;
  }(night, done), "test");
  auto* sheet = openDialog<TimingSheet>();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(night.startHour.value(), 7);
  EXPECT_TRUE(night.full_color_select.value());
  EXPECT_TRUE(sends().empty());
  // dinshiClick() is suspended while the sheet is open. Cancelling resumes it, which the flag
  // proves, and it ends without a command.
  click(sheet->findChild<QPushButton*>("cancel"));
  advance(500ms);
  EXPECT_TRUE(*done);
  EXPECT_TRUE(sends().empty());
}

TEST_F(TimedFullColourTest, ConfirmingTheSheetSendsTheChosenTimingThenTimedFullColour) {
  // The wheels win when they differ from 0 and 0, otherwise the stored period is used. Wheels 22
  // and 6 over a stored 20 and 8 leave 22 and 6 on the camera, while wheels 0 and 0 leave 20 and
  // 8.
  const struct {
    const char* what;
    bool nightOnly;
    int64_t startHour, endHour;  // the wheels
    int64_t storedStart, storedEnd;
    // The order is part of the expectation: the timing command goes first, then the night mode,
    // then the child mode.
    std::vector<std::string> sent;
    int64_t start, end;  // the camera's pair afterwards
  } cases[] = {
      {"night only", true, 0, 0, 20, 8,
       {"fullColorTimingDefaultMode C", "fullColorNightMode C", "fullColorChildMode C"}, 20, 8},
      {"custom from the wheels", false, 22, 6, 20, 8,
       {"fullColorTimingMode C", "fullColorNightMode C", "fullColorChildMode C"}, 22, 6},
      {"custom, wheels at 0 and 0: the stored period", false, 0, 0, 20, 8,
       {"fullColorTimingMode C", "fullColorNightMode C", "fullColorChildMode C"}, 20, 8},
      {"custom, nothing anywhere: nothing sent", false, 0, 0, 0, 0, {}, 0, 0},
      {"custom, equal hours: nothing sent", false, 5, 5, 20, 8, {}, 5, 5},
  };
  VideoManageLogic& night = open(20, 8);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scripted_->calls.clear();
    // determine() writes the camera's pair, so the inputs are set afresh for each row of the
    // table.
    cam_->full_color_start.set(c.storedStart);
    cam_->full_color_end.set(c.storedEnd);
    // 2 is neither of the expected results, 1 for night only and 0 for custom, so the check below
    // cannot pass on a leftover value.
    cam_->full_color_default.set(2);
    night.full_color_select.set(c.nightOnly);
    night.startHour.set(c.startHour);
    night.endHour.set(c.endHour);
    EXPECT_TRUE(runOnClock(night.determine()));
    EXPECT_EQ(sends(), c.sent);
    EXPECT_EQ(night.selectedNightVisionMode.value(), NightVisionQuanCai_dinshi);
    // The camera model takes the timing choice and the wheels' hours even when nothing is sent:
    // equal wheels 5 and 5 end up in the stored pair although no command goes out.
    EXPECT_EQ(cam_->full_color_default.value(), c.nightOnly ? 1 : 0);
    EXPECT_EQ(cam_->full_color_start.value(), c.start);
    EXPECT_EQ(cam_->full_color_end.value(), c.end);
  }
}

TEST_F(TimedFullColourTest, ThePagesCustomPeriodIsTheCamerasOnceTied) {
  VideoManageLogic& night = open(20, 8);
  AppDeviceSettingState& state = night.state();
  // The load derived full colour: the page reads the camera's pair.
  EXPECT_EQ(state.full_color_start().value(), 20);
  // A change on the camera is seen through the page's field without a reload, so the field reads
  // through instead of holding a copy.
  cam_->full_color_start.set(21);
  EXPECT_EQ(state.full_color_start().value(), 21);
  night.full_color_select.set(false);
  night.startHour.set(22);
  night.endHour.set(6);
  EXPECT_TRUE(runOnClock(night.determine()));
  EXPECT_EQ(state.full_color_start().value(), 22);
  EXPECT_EQ(state.full_color_end().value(), 6);
  // The tie also works the other way: writing the page's field changes the camera's.
  state.full_color_end().set(7);
  EXPECT_EQ(cam_->full_color_end.value(), 7);
}

TEST_F(TimedFullColourTest, TheTimedRowOpensTheSheetWithTheCamerasTimingAndAovLocksBothOut) {
  VideoManageLogic& night = open(22, 6);
  // The camera says custom while the page says night only. Opening the sheet has to settle this in
  // the camera's favour.
  cam_->full_color_default.set(0);
  night.full_color_select.set(true);
  // Launched and not awaited, because customClick() does not return until the sheet is closed.
  core::launch(night.customClick(), "test");
  auto* sheet = openDialog<TimingSheet>();
  ASSERT_TRUE(sheet);
  EXPECT_FALSE(night.full_color_select.value());
  EXPECT_EQ(night.startHour.value(), 22);
  EXPECT_EQ(night.endHour.value(), 6);
  auto* period = sheet->findChild<QLabel*>("customPeriod");
  ASSERT_TRUE(period);
  // The end hour 6 lies before the start hour 22, so the text places it on the next day.
  EXPECT_EQ(period->text(), "22:00 - 次日06:00");
  // The night-only row, then "确定": the camera's own night goes out.
  click(sheet->findChild<QWidget*>("nightOnlyRow"));
  EXPECT_TRUE(night.full_color_select.value());
  click(sheet->findChild<QPushButton*>("confirm"));
  advance(500ms);
  EXPECT_EQ(sends(), (std::vector<std::string>{"fullColorTimingDefaultMode C", "fullColorNightMode C",
                                               "fullColorChildMode C"}));
  EXPECT_FALSE(openDialog<TimingSheet>());

  // AOV mode on: neither the row nor its selector does anything but say so.
  scripted_->calls.clear();
  cam_->aovModeEnable.set(1);
  cam_->modeSwitchPlanEnable.set(0);
  cam_->outPlanMode.set(1);
  // Both handlers take no arguments and return the same task type, so one loop over member
  // pointers covers them.
  for (auto run : {&VideoManageLogic::customClick, &VideoManageLogic::dinshiClick}) {
    core::launch((night.*run)(), "test");
    QApplication::processEvents();
    EXPECT_FALSE(openDialog<TimingSheet>());
    // Whatever dialog the handler raised is rejected, so that the waiting coroutine can finish
    // before the next handler runs or the page is torn down.
    for (QWidget* top : QApplication::topLevelWidgets())
      for (auto* dialog : top->findChildren<QDialog*>())
        if (dialog->isVisible()) dialog->reject();
    advance(500ms);
  }
  EXPECT_TRUE(sends().empty());
}

TEST_F(TimedFullColourTest, TheHoursDialogRefusesEqualHoursAndMarksTheNextDay) {
  VideoManageLogic& night = open(23, 0);
  core::launch(night.customTime(), "test");
  auto* dialog = openDialog<HoursDialog>();
  ASSERT_TRUE(dialog);
  // The wheel's item index is the hour itself, from 0 to 23.
  EXPECT_EQ(night.startController()->selectedItem(), 23);
  EXPECT_EQ(night.endController()->selectedItem(), 0);
  auto* nextDay = dialog->findChild<QLabel*>("nextDay");
  ASSERT_TRUE(nextDay);
  // The mark is judged by its opacity, not by isVisible(). The cast relies on the label having an
  // opacity effect installed.
  const auto nextDayShown = [nextDay] {
    return static_cast<QGraphicsOpacityEffect*>(nextDay->graphicsEffect())->opacity() > 0.5;
  };
  EXPECT_TRUE(nextDayShown());
  // One hour on from 23 wraps to 0: equal hours, refused with the message.
  widgets::stepFixedExtentPicker(*night.startController(), 1, 24);
  // The hour is read only after the clock has moved on, which gives the wheel time to settle on
  // its item.
  advance(500ms);
  EXPECT_EQ(night.startHour.value(), 0);
  EXPECT_FALSE(nextDayShown());
  click(dialog->findChild<QPushButton*>("confirm"));
  EXPECT_EQ(shownSnack(), "开始时间不能等于结束时间");
  EXPECT_TRUE(dialog->isVisible());
  // The refusal message is removed so that it does not linger into the accepted confirmation.
  core::Snack::hide();
  // One back from 0 wraps to 23; "确定" picks the custom row and closes.
  night.full_color_select.set(true);
  widgets::stepFixedExtentPicker(*night.startController(), -1, 24);
  advance(500ms);
  EXPECT_EQ(night.startHour.value(), 23);
  click(dialog->findChild<QPushButton*>("confirm"));
  EXPECT_FALSE(night.full_color_select.value());
  EXPECT_FALSE(openDialog<HoursDialog>());
}

TEST_F(TimedFullColourTest, TheCardsHeaderAndTimedStatusFollowTheSelectionAndTiming) {
  VideoManageLogic& night = open(20, 8);
  auto* card = settingsView_->findChild<FullColourCard*>();
  ASSERT_TRUE(card);
  auto* header = card->findChild<QLabel*>("fullColourHeader");
  auto* status = card->findChild<QLabel*>("timedStatus");
  ASSERT_TRUE(header && status);
  // A label counts as highlighted when its text colour is the theme's primary colour, read from
  // the palette.
  const auto primary = [](QLabel* label) {
    return label->palette().color(QPalette::WindowText) == widgets::colourOf(widgets::currentTheme().primary);
  };
  EXPECT_TRUE(primary(header));  // follow light derived
  night.selectedNightVisionMode.set(NightVisionQuanCai);
  EXPECT_FALSE(primary(header));
  // Timing 0 makes the status show the stored hours, with a line break before the end hour; timing
  // 1, set further down, shows the fixed night-only text instead.
  cam_->full_color_default.set(0);
  EXPECT_EQ(status->text(), "20:00 - \n次日08:00");
  EXPECT_FALSE(primary(status));
  // Header and status are highlighted by different selections: plain full colour lights neither of
  // the two, the timed one lights the status.
  night.selectedNightVisionMode.set(NightVisionQuanCai_dinshi);
  EXPECT_TRUE(primary(status));
  cam_->full_color_default.set(1);
  EXPECT_EQ(status->text(), "仅夜间亮灯");
}

TEST(FullColourTexts, PeriodsStatusAndTipsPictures) {
  EXPECT_EQ(timedStatusText(1, 20, 8), "仅夜间亮灯");
  EXPECT_EQ(timedStatusText(0, 20, 8), "20:00 - \n次日08:00");
  EXPECT_EQ(timedStatusText(0, 0, 0), "未设置");
  // A timing that is neither 0 nor 1 gives an empty text, not the unset one.
  EXPECT_EQ(timedStatusText(2, 20, 8), "");
  // The night-only text leaves its hours unpadded, 8:00, while the custom period pads them, 06:00.
  EXPECT_EQ(nightOnlyText(19, 8), "19:00 - 次日8:00灯光常亮");
  EXPECT_EQ(nightOnlyText(6, 18), "6:00 - 18:00灯光常亮");
  EXPECT_EQ(customPeriodText(22, 6, 0, 0), "22:00 - 次日06:00");
  // The last two arguments are the fallback pair. Equal hours 7 and 7 do not form a period, so 20
  // and 8 are shown; when both pairs have equal hours the text says that none is set.
  EXPECT_EQ(customPeriodText(7, 7, 20, 8), "20:00 - 次日08:00");
  EXPECT_EQ(customPeriodText(7, 7, 3, 3), "未设置");
  EXPECT_EQ(hourItemText(5), "05   00");
  // In English the next day is a word apart from the hour.
  shell::AppTranslationService::setCurrentLocale(shell::UiLocale{"en", "", "GB"});
  // The locale is global, so the guard drops the override when the test ends, however it ends.
  const auto chinese = qScopeGuard([] { shell::AppTranslationService::setCurrentLocale(std::nullopt); });
  EXPECT_EQ(customPeriodText(22, 6, 0, 0), "22:00 - Next day 06:00");
  EXPECT_EQ(timedStatusText(0, 20, 8), "20:00 - \nNext day 08:00");
  const struct {
    const char* language;
    bool dark;
    const char* picture;
  } pictures[] = {
      {"zh", false, "icons/night_mode_tip_cn.png"},  {"zh", true, "icons/night_mode_tip_cn_dark_mode.png"},
      {"en", false, "icons/night_mode_tip_en.png"},  {"de", true, "icons/night_mode_tip_en_dark_mode.png"},
      {"pl", true, "icons/night_mode_tip_pl.png"},   {"vi", false, "icons/night_mode_tip_vi.png"},
      {"vi", true, "icons/night_mode_tip_vi.png"},
  };
  for (const auto& p : pictures) EXPECT_EQ(nightModeTipPicture(p.language, p.dark), p.picture) << p.language;
}

TEST_F(TimedFullColourTest, TheTipsDialogShowsItsPictureOrSaysItCannot) {
  open(20, 8);
  QWidget* host = settingsView_->window();
  // One picture that exists and one name that does not. The missing-picture label must be there
  // exactly when loading failed.
  for (const std::string& picture : {nightModeTipPicture("zh", false), std::string("icons/no_such_tip.png")}) {
    SCOPED_TRACE(picture);
    InstallTipsDialog dialog(host, picture);
    const bool exists = picture != "icons/no_such_tip.png";
    EXPECT_EQ(dialog.pictureLoaded(), exists);
    EXPECT_EQ(dialog.findChild<QLabel*>("tipsMissing") != nullptr, !exists);
    if (!exists) { EXPECT_EQ(dialog.findChild<QLabel*>("tipsMissing")->text(), "无法加载图片"); }
  }
}

}  // namespace
}  // namespace pages::device_setting_test
