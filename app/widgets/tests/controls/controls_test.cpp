// The small shared controls: the wheel picker's steps (wheel, taps, wrapping), the
// page buttons, the check box while it waits, and the controller lookup of a view by
// its page's state type.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QWheelEvent>
#include <memory>

#include "core/fake_clock.h"
#include "core/scoped_locator.h"
#include "core/super_put_controller.h"
#include "widget_grab.h"
#include "widgets/controls/custom_check_box.h"
#include "widgets/controls/get_widget_view.h"
#include "widgets/controls/pagination_controls.h"
#include "widgets/controls/wheel_step_picker.h"

using namespace std::chrono_literals;

namespace widgets {
namespace {

QStringList hours() {
  QStringList items;
  for (int h = 0; h < 24; ++h) items << QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0'));
  return items;
}

void wheel(QWidget* target, int angle) {
  const QPointF at(target->width() / 2.0, target->height() / 2.0);
  QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &event);
}

// A shown wheel picker of the 24 hours with its step layer.
struct HourStepper {
  HourStepper() {
    stepper.resize(120, 200);
    stepper.show();
  }
  FixedExtentScrollController controller;
  FixedExtentPicker* picker = new FixedExtentPicker(hours(), 40, controller);  // the stepper's child
  WheelStepPicker stepper{picker, controller, 24};
};

class ControlsTest : public ::testing::Test {
 protected:
  core::FakeClock clock;
  core::ScopedClock installed{clock};
  testsupport::ScopedGlobalLocator locator_;
};

TEST_F(ControlsTest, OneWheelNotchOrTapStepsOneItemAndWraps) {
  HourStepper hour;
  FixedExtentScrollController& controller = hour.controller;
  FixedExtentPicker* picker = hour.picker;
  controller.jumpToItem(23);
  wheel(picker, -120);  // one notch down
  clock.advance(kPickerStepDuration);
  EXPECT_EQ(controller.selectedItem(), 0) << "23 and one down wraps to 0";
  wheel(picker, 120);  // one notch up
  clock.advance(kPickerStepDuration);
  EXPECT_EQ(controller.selectedItem(), 23) << "0 and one up wraps to 23";
  wheel(picker, 120);
  clock.advance(kPickerStepDuration);
  EXPECT_EQ(controller.selectedItem(), 22) << "one notch is one item, not a free scroll";

  // Taps: exactly at half the height steps forward, above it back.
  QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(60, 100));
  clock.advance(kPickerStepDuration);
  EXPECT_EQ(controller.selectedItem(), 23);
  QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(60, 99));
  clock.advance(kPickerStepDuration);
  EXPECT_EQ(controller.selectedItem(), 22);
}

// Notches that come faster than the step's animation (a quick turn, or events delivered
// together on a busy machine) each count: the next step starts from where the picker is
// going.
TEST_F(ControlsTest, NotchesFasterThanTheAnimationAddUp) {
  HourStepper hour;
  FixedExtentScrollController& controller = hour.controller;
  FixedExtentPicker* picker = hour.picker;
  controller.jumpToItem(0);
  for (int i = 0; i < 10; ++i) wheel(picker, -120);  // no animation tick between them
  clock.advance(kPickerStepDuration);
  EXPECT_EQ(controller.selectedItem(), 10);
  for (int i = 0; i < 3; ++i) {
    wheel(picker, 120);
    clock.advance(kPickerStepDuration / 4);
  }
  clock.advance(kPickerStepDuration);
  EXPECT_EQ(controller.selectedItem(), 7);
  for (int i = 0; i < 20; ++i) wheel(picker, -120);  // past the end: 23 wraps to 0
  clock.advance(kPickerStepDuration);
  EXPECT_EQ(controller.selectedItem(), 3);
  EXPECT_EQ(controller.targetItem(), 3) << "at rest: the selected item";
}

TEST_F(ControlsTest, SteppingDoesNothingWithoutItemsPickerOrStep) {
  FixedExtentScrollController detached;
  stepFixedExtentPicker(detached, 1, 24);  // no picker: nothing to move
  EXPECT_EQ(detached.selectedItem(), 0);
  FixedExtentScrollController controller;
  FixedExtentPicker picker(hours(), 40, controller);
  controller.jumpToItem(5);
  stepFixedExtentPicker(controller, 0, 24);
  stepFixedExtentPicker(controller, 1, 0);
  clock.advance(kPickerStepDuration);
  EXPECT_EQ(controller.selectedItem(), 5);
  stepFixedExtentPicker(controller, 1, 24);
  clock.advance(kPickerStepDuration / 2);
  EXPECT_TRUE(controller.selectedItem() == 5 || controller.selectedItem() == 6) << "on its way";
  clock.advance(kPickerStepDuration / 2);
  EXPECT_EQ(controller.selectedItem(), 6);
}

// A page's logic (which holds the controllers) may go before its widgets: the step layer
// still moves its picker, and the picker goes later without touching the controller.
// The other way round, a controller left after its picker has none.
TEST_F(ControlsTest, APickerAndItsControllerMayGoInEitherOrder) {
  auto controller = std::make_unique<FixedExtentScrollController>();
  auto* picker = new FixedExtentPicker(hours(), 40, *controller);
  auto stepper = std::make_unique<WheelStepPicker>(picker, *controller, 24);
  stepper->resize(120, 200);
  stepper->show();
  controller->jumpToItem(3);
  controller.reset();
  wheel(picker, -120);
  clock.advance(kPickerStepDuration);
  EXPECT_EQ(picker->selectedItem(), 4) << "the layer steps its picker without the page's controller";
  QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(60, 20));
  clock.advance(kPickerStepDuration);
  EXPECT_EQ(picker->selectedItem(), 3);
  stepper.reset();

  FixedExtentScrollController left;
  delete new FixedExtentPicker(hours(), 40, left);
  EXPECT_FALSE(left.hasClients());
  left.jumpToItem(5);
  EXPECT_EQ(left.selectedItem(), 0);
}
TEST_F(ControlsTest, PageButtonsFollowTheCurrentPage) {
  const shell::AppThemeData theme = shell::AppTheme::light(shell::AppTheme::kAppColor);
  std::vector<std::pair<int, int>> asked;
  const auto onPage = [&](int page, int layout) { asked.emplace_back(page, layout); };
  std::unique_ptr<QWidget> one(buildPaginationControls(1, 0, 4, theme, onPage));
  EXPECT_EQ(one->findChild<QLabel*>("pageText")->text(), "1 / 1");
  EXPECT_FALSE(one->findChild<QWidget*>("pageBack")->isEnabled());
  EXPECT_FALSE(one->findChild<QWidget*>("pageForward")->isEnabled());

  std::unique_ptr<QWidget> five(buildPaginationControls(5, 2, 4, theme, onPage));
  EXPECT_EQ(five->findChild<QLabel*>("pageText")->text(), "3 / 5");
  auto* back = five->findChild<QAbstractButton*>("pageBack");
  auto* forward = five->findChild<QAbstractButton*>("pageForward");
  EXPECT_TRUE(back->isEnabled());
  EXPECT_TRUE(forward->isEnabled());
  back->click();
  forward->click();
  EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{1, 4}, {3, 4}})) << "the layout index unchanged";
}

TEST_F(ControlsTest, ACheckBoxThatWaitsIgnoresTapsAndShowsItsSpinner) {
  std::vector<bool> changes;
  CustomCheckBox box(false, "记住操作，不再提示", [&](bool on) { changes.push_back(on); });
  box.show();
  QTest::mouseClick(&box, Qt::LeftButton);
  EXPECT_TRUE(box.isChecked.value());
  box.waitLoading.set(true);
  auto* spinner = box.findChild<QWidget*>();
  ASSERT_NE(spinner, nullptr);
  EXPECT_TRUE(spinner->isVisible());
  QTest::mouseClick(&box, Qt::LeftButton);
  EXPECT_TRUE(box.isChecked.value()) << "ignored while waiting";
  box.waitLoading.set(false);
  EXPECT_FALSE(spinner->isVisible());
  QTest::mouseClick(&box, Qt::LeftButton);
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

// Two pages, each with its state type, register one cell controller class.
class CellLogic {
 public:
  static constexpr const char* kTypeName = "CellLogic";
  explicit CellLogic(std::string page) : page(std::move(page)) {}
  std::string page;
};
struct FirstPageState {
  static constexpr const char* kTypeName = "FirstPageState";
};
struct SecondPageState {
  static constexpr const char* kTypeName = "SecondPageState";
};
template <typename State>
class PageController : public core::SuperPutController<State> {
 public:
  explicit PageController(std::string page) : cell_(std::make_shared<CellLogic>(std::move(page))) {
    this->template lazyPut<CellLogic>(cell_);
  }

 private:
  std::shared_ptr<CellLogic> cell_;
};

TEST_F(ControlsTest, AViewFindsTheControllerOfItsOwnPage) {
  PageController<FirstPageState> first("first");
  PageController<SecondPageState> second("second");
  GetWidgetView<CellLogic, FirstPageState> firstView;
  GetWidgetView<CellLogic, SecondPageState> secondView;
  EXPECT_EQ(firstView.tag(), "FirstPageState");
  ASSERT_NE(firstView.controller(), nullptr);
  ASSERT_NE(secondView.controller(), nullptr);
  EXPECT_EQ(firstView.controller()->page, "first");
  EXPECT_EQ(secondView.controller()->page, "second");
  first.onClose();
  EXPECT_EQ(firstView.controller(), nullptr) << "gone with its page";
  EXPECT_EQ(secondView.controller()->page, "second");
}

}  // namespace
}  // namespace widgets
