// The device log dialog over a window with a navigator, fed by an add-device page
// state the test changes: the entries' titles and times, the result button, the views,
// following the log's end, the close requests with their question, the result cards
// and their device lists, and texts from devices shown as plain text.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "core/fake_clock.h"
#include "dialog_world.h"
#include "widgets/management/app_add_device_state.h"
#include "widgets/management/device_log_dialog.h"
#include "widgets/management/log_entry_item.h"
#include "widgets/management/log_follow.h"

using namespace std::chrono_literals;

namespace widgets::dialog_test {
namespace {

class DeviceLogDialogTest : public DialogWorld {
 protected:
  void SetUp() override {
    clock.setNow(QDateTime(QDate(2024, 6, 15), QTime(9, 5, 7), Qt::LocalTime));
    DialogWorld::SetUp();
  }
  void TearDown() override {
    if (layer) layer->reject();
    settle();
    DialogWorld::TearDown();
  }

  void open() {
    DeviceLogDialogArgs args;
    args.logs = &state.deviceLogs;
    args.isProcessing = &state.isAddingDevices;
    args.successDevices = &state.successDevices;
    args.failedDevices = &state.failedDevices;
    args.isShowingResults = &state.isShowingResults;
    // As the page does: its callbacks record, and onClose closes the dialog.
    args.onCancel = [this] {
      calls.push_back("cancel");
      state.isAddingDevices.set(false);
      state.deviceLogs.add(DeviceLogEntry("", "", "操作已取消", false));
    };
    args.onClose = [this] {
      calls.push_back("close");
      if (layer) layer->accept();
    };
    layer = openDeviceLogDialog(pageButton, std::move(args));
    ASSERT_NE(layer, nullptr);
    settle();
    dialog = layer->findChild<DeviceLogDialog*>();
    ASSERT_NE(dialog, nullptr);
  }
  // The dialog on top (the question or the detail list over the log dialog).
  MessageDialog* top() const {
    MessageDialog* found = nullptr;
    for (auto* shown : window->findChildren<MessageDialog*>())
      if (shown->isVisible() && shown != layer) found = shown;
    return found;
  }
  void clickIn(QWidget* where, const char* name) {
    ASSERT_NE(where, nullptr) << name;
    // Built again on every change, the old parts go after the event: the one shown counts.
    QWidget* target = nullptr;
    for (auto* found : where->findChildren<QWidget*>(QString::fromLatin1(name)))
      if (found->isVisible()) target = found;
    ASSERT_NE(target, nullptr) << name;
    clickOn(target);
  }
  void addLogs(int count, const std::string& prefix = "CAM") {
    for (int k = 0; k < count; ++k)
      state.deviceLogs.add(DeviceLogEntry(prefix + std::to_string(k), "Camera " + std::to_string(k), "开始处理设备...", true));
    settle();
  }
  QScrollBar* bar() const { return dialog->logList()->verticalScrollBar(); }
  // The user drags the bar to `value`.
  void userScrollTo(int value) {
    bar()->setSliderPosition(value);
    bar()->triggerAction(QAbstractSlider::SliderMove);
    settle();
  }
  // The follow scroll runs after the entries are laid out, for 200 ms.
  void followUp() {
    settle();
    clock.advance(1ms);
    settle();
    clock.advance(LogFollow::kScroll);
    settle();
  }

  core::FakeClock clock;
  core::ScopedClock installed{clock};
  AppAddDeviceState::DeviceList accountDevices;
  AppAddDeviceState state{accountDevices};
  QPointer<MessageDialog> layer;
  DeviceLogDialog* dialog = nullptr;
  std::vector<std::string> calls;
};

TEST(LogEntryItem, TitlesTimesAndPlainText) {
  core::FakeClock clock(QDateTime(QDate(2024, 6, 15), QTime(7, 3, 9), Qt::LocalTime));
  core::ScopedClock installed(clock);
  struct Row {
    DeviceLogEntry entry;
    const char* title;
  };
  for (const Row& row : {Row{{"CAM1", "Porch", "已添加", true}, "Porch (CAM1)"},
                         Row{{"CAM1", "", "已添加", true}, "CAM1"},
                         Row{{"", "", "操作已取消", false}, ""},
                         Row{{"<b>ID</b>", "<i>x</i>", "<a href='x'>m</a>", false}, "<i>x</i> (<b>ID</b>)"}}) {
    LogEntryItem item(row.entry);
    EXPECT_EQ(item.titleText(), row.title);
    EXPECT_EQ(item.timeText(), "07:03:09");
    auto* title = item.findChild<QLabel*>("logEntryTitle");
    auto* message = item.findChild<QLabel*>("logEntryMessage");
    ASSERT_TRUE(title && message);
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    EXPECT_EQ(message->text().toStdString(), row.entry.message);
    EXPECT_EQ(item.findChild<QLabel*>("logEntryIcon")->property("success").toBool(), row.entry.isSuccess);
  }
}

TEST_F(DeviceLogDialogTest, TheResultButtonAndTheTwoViews) {
  state.isAddingDevices.set(true);
  open();
  EXPECT_TRUE(dialog->findChild<QWidget*>("logProgress")->property("running").toBool());
  EXPECT_TRUE(dialog->findChild<QWidget*>("logEmpty")->isVisible());
  EXPECT_FALSE(dialog->resultButton()->isVisible());
  state.successDevices.add({"CAM1", "Porch", ""});
  settle();
  EXPECT_FALSE(dialog->resultButton()->isVisible()) << "only successes: not while adding";
  state.failedDevices.add({"CAM2", "Yard", "密码错误"});
  settle();
  EXPECT_TRUE(dialog->resultButton()->isVisible()) << "a failure: at once";
  state.failedDevices.clear();
  state.isAddingDevices.set(false);
  settle();
  EXPECT_TRUE(dialog->resultButton()->isVisible()) << "successes once adding ended";
  EXPECT_FALSE(dialog->findChild<QWidget*>("logProgress")->property("running").toBool());
  EXPECT_EQ(dialog->findChild<QWidget*>("logProgress")->height(), 4) << "the band stays";

  clickIn(dialog, "viewResults");
  EXPECT_TRUE(state.isShowingResults.value());
  EXPECT_TRUE(dialog->showingResults());
  clickIn(dialog, "viewLog");
  EXPECT_FALSE(state.isShowingResults.value());
  EXPECT_FALSE(dialog->showingResults());
}

TEST_F(DeviceLogDialogTest, TheLogFollowsItsEndUntilTheUserScrollsAway) {
  state.isAddingDevices.set(true);
  open();
  const int emptyHeight = layer->card()->height();
  addLogs(30);
  followUp();
  ASSERT_GT(bar()->maximum(), 0) << "the list scrolls within 70 % of the window";
  // The card grew with the log, up to 70 % of the window.
  EXPECT_GT(layer->card()->height(), emptyHeight);
  EXPECT_LE(layer->card()->height(), window->height() * 7 / 10 + 1);
  EXPECT_EQ(bar()->value(), bar()->maximum());
  // Each new entry while at the end: a 200 ms scroll to the new end.
  addLogs(1, "NEW");
  settle();
  clock.advance(1ms);
  EXPECT_LT(bar()->value(), bar()->maximum()) << "not at once";
  clock.advance(LogFollow::kScroll / 2);
  EXPECT_LT(bar()->value(), bar()->maximum());
  clock.advance(LogFollow::kScroll);
  EXPECT_EQ(bar()->value(), bar()->maximum());

  // The user scrolls up: no more following.
  userScrollTo(bar()->maximum() - 200);
  EXPECT_FALSE(dialog->follow()._shouldAutoScroll());
  const int held = bar()->value();
  addLogs(2, "MORE");
  followUp();
  EXPECT_EQ(bar()->value(), held);
  // A move by the program changes nothing.
  bar()->setValue(10);
  EXPECT_FALSE(dialog->follow()._shouldAutoScroll());
  // Back to within 1 pixel of the end: following again.
  userScrollTo(bar()->maximum() - 1);
  EXPECT_TRUE(dialog->follow()._shouldAutoScroll());
  addLogs(1, "LAST");
  followUp();
  EXPECT_EQ(bar()->value(), bar()->maximum());

  // A cleared log scrolls nothing and the count follows it.
  state.deviceLogs.clear();
  settle();
  EXPECT_EQ(dialog->follow()._previousLogCount(), 0u);
  EXPECT_TRUE(dialog->findChild<QWidget*>("logEmpty")->isVisible());
  addLogs(1, "AGAIN");
  EXPECT_EQ(dialog->follow()._previousLogCount(), 1u);
}

TEST_F(DeviceLogDialogTest, ClosingWhileAddingAsksAndAYesCancelsBeforeItCloses) {
  state.isAddingDevices.set(true);
  open();
  addLogs(2);
  // "继续添加": nothing changes.
  clickIn(dialog, "logDialogX");
  MessageDialog* question = top();
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->findChild<QLabel*>("dialogTitle")->text(), "确认取消");
  EXPECT_EQ(question->findChild<QLabel*>("dialogMessage")->text(), "正在添加设备，确定要取消操作吗？");
  shoot("device_log_confirm_cancel");
  clickIn(question, "alertAction0");
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(layer && layer->isVisible());
  EXPECT_EQ(state.deviceLogs.size(), 2u);
  EXPECT_TRUE(state.isAddingDevices.value());
  // Escape asks as well; a click outside the question is no answer.
  QTest::keyClick(layer, Qt::Key_Escape);
  settle();
  ASSERT_NE(top(), nullptr);
  clickAt(QPoint(5, 5));
  EXPECT_EQ(top(), nullptr);
  EXPECT_TRUE(calls.empty());
  // "取消添加": the page's cancel first (its entry is written), then the close.
  clickIn(dialog, "logClose");
  ASSERT_NE(top(), nullptr);
  clickIn(top(), "alertAction1");
  EXPECT_EQ(calls, (std::vector<std::string>{"cancel", "close"}));
  EXPECT_EQ(state.deviceLogs.value().back().message, "操作已取消");
  EXPECT_TRUE(!layer || !layer->isVisible());
}

TEST_F(DeviceLogDialogTest, NotAddingEveryCloseClosesAtOnce) {
  open();
  QTest::keyClick(layer, Qt::Key_Escape);
  settle();
  EXPECT_EQ(calls, std::vector<std::string>{"close"});
  EXPECT_EQ(top(), nullptr);
}

TEST_F(DeviceLogDialogTest, TheCardsOpenTheirGroupsAndAnEmptyGroupNothing) {
  state.successDevices.add({"CAM1", "Porch", ""});
  state.successDevices.add({"CAM3", "<b>Garage</b>", ""});
  open();
  state.isShowingResults.set(true);
  settle();
  settle();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(dialog->findChild<QWidget*>("failureCard")->findChild<QLabel*>("cardCount")->text(), "0");
  clickIn(dialog, "failureCard");
  EXPECT_EQ(top(), nullptr) << "no failures: no list";
  clickIn(dialog, "successCard");
  MessageDialog* details = top();
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(details->findChild<QLabel*>("dialogTitle")->text(), "成功添加的设备");
  QStringList titles;
  for (auto* label : details->findChildren<QLabel*>("detailTitle")) {
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    titles << label->text();
  }
  EXPECT_EQ(titles, (QStringList{"Porch (CAM1)", "<b>Garage</b> (CAM3)"}));
  clickIn(details, "alertAction0");
  EXPECT_EQ(top(), nullptr);
  EXPECT_TRUE(calls.empty()) << "the detail list's close leaves the dialog open";
  // Failures list their error texts.
  state.failedDevices.add({"CAM2", "Yard", "设备已被其他账号绑定"});
  settle();
  clickIn(dialog, "failureCard");
  ASSERT_NE(top(), nullptr);
  EXPECT_EQ(top()->findChild<QLabel*>("detailError")->text(), "设备已被其他账号绑定");
}

}  // namespace
}  // namespace widgets::dialog_test
