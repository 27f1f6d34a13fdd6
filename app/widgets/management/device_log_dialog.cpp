/*
 * Shows the adding of devices as two stacked views, the growing log and the success and failure
 * counts, both fed by the shared reactive values in args_. The view buttons only write
 * isShowingResults, and a listener then turns the page. Close requests from the buttons and from
 * Escape meet in _confirmClose, which asks first while adding runs. The constructor has to build
 * both views before it refreshes anything, because the refresh methods use the widgets made there.
 * fitHeight follows changes of the log, the view and the window's height.
 */
#include "widgets/management/device_log_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/coro.h"
#include "core/dialogs.h"
#include "translations/tr.h"
#include "widgets/controls/material_colours.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/management/fitted_scroll_area.h"
#include "widgets/management/log_dialog_icons.h"
#include "widgets/management/log_entry_item.h"
#include "widgets/management/log_follow.h"
#include "widgets/message_dialog/alert_dialog.h"
#include "widgets/message_dialog/dialog_look.h"
#include "widgets/message_dialog/message_dialog.h"

namespace widgets {
namespace device_log_dialog {

constexpr int kInset = 16;
constexpr int kRadius = 16;
constexpr int kBarHeight = 4;
constexpr int kCardWidth = 150;
constexpr int kCardGap = 20;
constexpr double kDetailHeightShare = 0.6;
constexpr std::chrono::milliseconds kBarFrame{16};
constexpr std::chrono::milliseconds kBarCycle{1800};

// The 4-high band under the title: an indeterminate bar (a run of the primary colour
// crossing the light grey track) while devices are being added, else empty.
class ProgressBand final : public QWidget {
 public:
  explicit ProgressBand(QWidget* parent = nullptr) : QWidget(parent) {
    setObjectName(QStringLiteral("logProgress"));
    setFixedHeight(kBarHeight);
  }
  // Repeating the current value returns early, so the run of the bar does not jump back to its
  // start. A real change drops the old timer first, and starting takes a new zero point for the
  // phase.
  void setRunning(bool running) {
    if (running == running_) return;
    running_ = running;
    setProperty("running", running);
    frames_.cancel();
    if (running) {
      started_ = core::Clock::instance().monotonicMs();
      frames_ = core::Clock::instance().repeating(kBarFrame, this, [this] { update(); });
    }
    update();
  }
  bool running() const { return running_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Stopped, the band paints nothing but keeps its fixed height, so the log below does not move
    // when adding starts or ends.
    if (!running_) return;
    QPainter painter(this);
    painter.fillRect(rect(), kMaterialGrey300);
    // The position comes from elapsed time, not from a count of frames, so late frames do not slow
    // the bar. In a band 500 wide the run is 200 wide and its left edge goes from -200 to 500,
    // entering and leaving fully hidden; 900 ms into the 1800 ms cycle the phase is 0.5 and the
    // edge is at -200 + 700 * 0.5 = 150.
    const double phase = double((core::Clock::instance().monotonicMs() - started_) % kBarCycle.count()) / kBarCycle.count();
    const double run = width() * 0.4;
    const double left = -run + (width() + run) * phase;
    painter.fillRect(QRectF(left, 0, run, height()), colourOf(currentTheme().primary));
  }

 private:
  bool running_ = false;
  int64_t started_ = 0;
  core::TimerHandle frames_;
};

// A whole card that reacts to a click.
class ClickableCard final : public QWidget {
 public:
  ClickableCard(std::function<void()> onClick, QWidget* parent = nullptr) : QWidget(parent), on_click_(std::move(onClick)) {
    setCursor(Qt::PointingHandCursor);
    // A plain QWidget subclass paints the background and border of its style sheet only with this
    // attribute.
    setAttribute(Qt::WA_StyledBackground);
  }

 protected:
  // QWidget ignores a press by default, which would pass it to the parent, and the release would
  // then not arrive here.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Only a left release still inside the card counts, so dragging off the card before letting go
    // calls the click off.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && on_click_) on_click_();
  }

 private:
  std::function<void()> on_click_;
};

QPushButton* raisedButton(const QString& text, const QColor& background) {
  // Qt reads a single ampersand in button text as a shortcut mark; doubled, it is shown as a
  // character.
  auto* button = new QPushButton(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 4px;"
                                       " padding: 8px 20px; font-size: 14px; }"
                                       " QPushButton:hover { background: %2; }")
                            .arg(background.name(), background.darker(110).name()));
  return button;
}

QPushButton* iconTextButton(const QString& text, LogIcon icon, const QColor& colour) {
  auto* button = flatButton(text, {14, false, colour}, 36);
  button->setIcon(QIcon(logIcon(icon, colour, 18)));
  button->setIconSize(QSize(18, 18));
  return button;
}

// The detail dialog's row of one device.
QWidget* detailRow(const DeviceProcessResult& result, bool success, const DialogStyles& styles) {
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 6, 0, 6);
  line->setSpacing(16);
  auto* icon = new QLabel;
  icon->setPixmap(logIcon(success ? LogIcon::checkCircle : LogIcon::error, success ? kMaterialGreen : kMaterialRed, 24));
  icon->setFixedSize(24, 24);
  line->addWidget(icon, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* title = styledLabel(QString::fromStdString(result.deviceName + " (" + result.deviceId + ")"), styles.bodyLarge,
                            Qt::AlignLeft | Qt::AlignVCenter);
  title->setObjectName(QStringLiteral("detailTitle"));
  texts->addWidget(title);
  // A failure without a message gets the title line alone, not an empty second line.
  if (!success && !result.errorMessage.empty()) {
    auto* error = styledLabel(QString::fromStdString(result.errorMessage), {14, false, styles.mediumLabel},
                              Qt::AlignLeft | Qt::AlignVCenter);
    error->setObjectName(QStringLiteral("detailError"));
    texts->addWidget(error);
  }
  line->addLayout(texts, 1);
  return row;
}

// The host layer: a click outside does nothing, Escape is a close request.
class DeviceLogDialogHost final : public MessageDialog {
 public:
  DeviceLogDialogHost(QWidget* host, DeviceLogDialogArgs args) : MessageDialog(host, Outside::stays) {
    content_ = new DeviceLogDialog(std::move(args));
    setContent(content_, dialogStyles(currentTheme()).dialog, kRadius);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // Escape goes through the same question as the close buttons and is kept from the base class,
    // so it cannot bypass a running add. Other keys keep the base behaviour.
    if (event->key() == Qt::Key_Escape) {
      core::launch(content_->_confirmClose(), "device log close");
      return;
    }
    MessageDialog::keyPressEvent(event);
  }
  int cardWidth(const QRect&) const override { return DeviceLogDialog::kWidth; }

 private:
  DeviceLogDialog* content_;
};

}  // namespace device_log_dialog

using namespace device_log_dialog;

DeviceLogDialog::DeviceLogDialog(DeviceLogDialogArgs args, QWidget* parent) : QWidget(parent), args_(std::move(args)) {
  setObjectName(QStringLiteral("deviceLogDialog"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kInset, kInset, kInset, kInset);
  views_ = new QStackedWidget;
  views_->addWidget(buildLogView());
  views_->addWidget(buildResultView());
  column->addWidget(views_);
  // Made after buildLogView, which creates log_list_, and given the present log size as its
  // starting count.
  follow_ = new LogFollow(log_list_, args_.logs->size());

  args_.logs->listen(this, [this](const auto&) {
    // The new entries go into the layout first, so that the follower is told of the change when
    // the list already holds them.
    refreshLogs();
    follow_->logsChanged(args_.logs->size());
  });
  args_.isProcessing->listen(this, [this](const bool&) {
    refreshProcessing();
    // The offer of the results button depends on whether adding still runs, so the end of a run
    // has to refresh it even when neither result list changes.
    refreshResults();
  });
  args_.successDevices->listen(this, [this](const auto&) { refreshResults(); });
  args_.failedDevices->listen(this, [this](const auto&) { refreshResults(); });
  args_.isShowingResults->listen(this, [this](const bool& on) {
    views_->setCurrentIndex(on ? 1 : 0);
    fitHeight();
  });
  // Brings in what the shared values already hold, so a dialog opened midway through a run starts
  // with the earlier entries, the right view and a moving bar.
  refreshLogs();
  refreshProcessing();
  refreshResults();
  views_->setCurrentIndex(args_.isShowingResults->value() ? 1 : 0);
  fitHeight();
}

QScrollArea* DeviceLogDialog::logList() const { return log_list_; }

bool DeviceLogDialog::showingResults() const { return views_->currentIndex() == 1; }

// The width is fixed and only the height follows the contents.
QSize DeviceLogDialog::sizeHint() const { return {kWidth, QWidget::sizeHint().height()}; }

// The X of a title row or the raised "关闭" of a bottom row; both ask to close.
QWidget* DeviceLogDialog::closeButton(const QString& name, CloseLook look) {
  QAbstractButton* button = nullptr;
  if (look == CloseLook::raised) {
    button = raisedButton(shell::trKey("关闭"), dialogStyles(currentTheme()).primary);
  } else {
    auto* cross = new QToolButton;
    cross->setAutoRaise(true);
    cross->setCursor(Qt::PointingHandCursor);
    cross->setIcon(QIcon(logIcon(LogIcon::close, colourOf(currentTheme().onSurface), 22)));
    cross->setIconSize(QSize(22, 22));
    button = cross;
  }
  button->setObjectName(name);
  QPointer<DeviceLogDialog> self = this;
  connect(button, &QAbstractButton::clicked, this, [self] {
    if (self) core::launch(self->_confirmClose(), "device log close");
  });
  return button;
}

QWidget* DeviceLogDialog::titleRow(const QString& title, const QString& closeName) {
  const DialogStyles styles = dialogStyles(currentTheme());
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  auto* label = styledLabel(title, styles.titleLarge, Qt::AlignLeft | Qt::AlignVCenter);
  label->setObjectName(QStringLiteral("logDialogTitle"));
  line->addWidget(label, 1);
  line->addWidget(closeButton(closeName, CloseLook::cross));
  return row;
}

QWidget* DeviceLogDialog::buildLogView() {
  const DialogStyles styles = dialogStyles(currentTheme());
  auto* view = new QWidget;
  view->setObjectName(QStringLiteral("logView"));
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(titleRow(shell::trKey("设备添加日志"), QStringLiteral("logDialogX")));
  progress_ = new ProgressBand;
  column->addWidget(progress_);

  log_list_ = new FittedScrollArea;
  log_list_->setObjectName(QStringLiteral("logList"));
  auto* entries = new QWidget;
  log_column_ = new QVBoxLayout(entries);
  log_column_->setContentsMargins(0, 0, 4, 0);
  log_column_->setSpacing(0);
  // This stretch stays the last item of the column: refreshLogs inserts entries just before it and
  // leaves it in place when clearing. It keeps a short log at the top.
  log_column_->addStretch();
  log_list_->setWidget(entries);
  column->addWidget(log_list_);
  empty_ = styledLabel(shell::trKey("暂无日志信息"), {14, false, kMaterialGrey});
  empty_->setObjectName(QStringLiteral("logEmpty"));
  empty_->setMinimumHeight(80);
  column->addWidget(empty_);

  auto* bottom = new QHBoxLayout;
  auto* results = iconTextButton(shell::trKey("查看结果统计"), LogIcon::barChart, styles.primary);
  results->setObjectName(QStringLiteral("viewResults"));
  // The shared value is set instead of the view, so the dialog also turns when other code sets it.
  connect(results, &QPushButton::clicked, this, [this] { args_.isShowingResults->set(true); });
  result_button_ = results;
  bottom->addWidget(results);
  bottom->addStretch();
  bottom->addWidget(closeButton(QStringLiteral("logClose"), CloseLook::raised));
  column->addLayout(bottom);
  return view;
}

QWidget* DeviceLogDialog::resultCard(const QString& title, size_t count, const QColor& colour, bool success) {
  QPointer<DeviceLogDialog> self = this;
  // The guarded pointer keeps a click from reaching a dialog that is already gone. The same path
  // serves both cards, with the flag choosing the group.
  auto* card = new ClickableCard([self, success] {
    if (self) core::launch(self->_showDeviceDetailDialog(success), "device log details");
  });
  card->setObjectName(success ? QStringLiteral("successCard") : QStringLiteral("failureCard"));
  card->setFixedWidth(kCardWidth);
  // The rule is bound to the card's object name, so that the labels inside do not each get a
  // border and background too. The name must therefore be set before this text is built.
  card->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                          .arg(card->objectName(), withOpacity(colour, 0.1).name(QColor::HexArgb),
                               withOpacity(colour, 0.3).name(QColor::HexArgb)));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(16, 20, 16, 20);
  column->setSpacing(6);
  auto* icon = new QLabel;
  icon->setPixmap(logIcon(success ? LogIcon::checkCircle : LogIcon::error, colour, 40));
  icon->setAlignment(Qt::AlignCenter);
  column->addWidget(icon);
  auto* name = styledLabel(title, {16, true, colour});
  column->addWidget(name);
  auto* number = styledLabel(QString::number(count), {30, true, colour});
  number->setObjectName(QStringLiteral("cardCount"));
  column->addWidget(number);
  return card;
}

QWidget* DeviceLogDialog::buildResultView() {
  const DialogStyles styles = dialogStyles(currentTheme());
  auto* view = new QWidget;
  view->setObjectName(QStringLiteral("resultView"));
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  column->addWidget(titleRow(shell::trKey("设备添加结果"), QStringLiteral("resultDialogX")));
  cards_ = new QWidget;
  // Left empty here; refreshResults fills it and replaces the cards whenever a count changes.
  cards_->setLayout(new QHBoxLayout);
  cards_->layout()->setContentsMargins(0, 8, 0, 0);
  column->addWidget(cards_);
  auto* hint = styledLabel(shell::trKey("点击卡片查看详细信息"), {14, false, kMaterialGrey});
  column->addWidget(hint);
  auto* bottom = new QHBoxLayout;
  auto* back = iconTextButton(shell::trKey("查看日志"), LogIcon::arrowBack, styles.primary);
  back->setObjectName(QStringLiteral("viewLog"));
  connect(back, &QPushButton::clicked, this, [this] { args_.isShowingResults->set(false); });
  bottom->addWidget(back);
  bottom->addStretch();
  bottom->addWidget(closeButton(QStringLiteral("resultClose"), CloseLook::raised));
  column->addLayout(bottom);
  return view;
}

void DeviceLogDialog::refreshLogs() {
  const auto& logs = args_.logs->value();
  // Compares the number of rows already made with the log's size. With 5 rows and 7 entries only
  // indexes 5 and 6 are added; with 5 rows and 2 entries the rows are dropped, the count goes to 0
  // and both entries are made again.
  if (logs.size() < shown_logs_) {
    // Fewer than before (the page cleared them): built again.
    while (log_column_->count() > 1) {
      QLayoutItem* item = log_column_->takeAt(0);
      if (QWidget* entry = item->widget()) {
        // Hidden at once because deleteLater waits for the event loop, and out of the layout the
        // row would otherwise stay painted where it was.
        entry->hide();
        entry->deleteLater();
      }
      // takeAt hands the layout item to the caller, and deleting it does not delete the widget it
      // held.
      delete item;
    }
    shown_logs_ = 0;
  }
  // Entries never change once made: only the new ones are added, above the stretch.
  for (size_t index = shown_logs_; index < logs.size(); ++index)
    log_column_->insertWidget(log_column_->count() - 1, new LogEntryItem(logs[index]));
  shown_logs_ = logs.size();
  log_list_->setVisible(!logs.empty());
  empty_->setVisible(logs.empty());
  // Needed on each change, as the list grows with its entries until it reaches its limit and the
  // empty text takes its place when there are none.
  fitHeight();
}

void DeviceLogDialog::refreshProcessing() {
  // The cast holds because buildLogView puts nothing but a ProgressBand in progress_.
  static_cast<ProgressBand*>(progress_)->setRunning(args_.isProcessing->value());
}

void DeviceLogDialog::refreshResults() {
  // A failure offers the results at once, even during a run, while successes alone wait for its
  // end. So 2 successes and no failure show no button while adding and show it afterwards; with no
  // result of either kind it stays hidden.
  const bool offered = (!args_.isProcessing->value() && !args_.successDevices->empty()) || !args_.failedDevices->empty();
  // The place stays when the button is not offered.
  QSizePolicy keep = result_button_->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  result_button_->setSizePolicy(keep);
  result_button_->setVisible(offered);
  auto* row = static_cast<QHBoxLayout*>(cards_->layout());
  // A card's click may be what changed the lists: the old cards go after the event.
  while (QLayoutItem* item = row->takeAt(0)) {
    if (QWidget* card = item->widget()) {
      card->hide();
      card->deleteLater();
    }
    delete item;
  }
  // The stretches on both sides centre the pair of cards. They hold no widget, so the loop above
  // removes them as bare items and they do not pile up over refreshes.
  row->addStretch();
  row->addWidget(resultCard(shell::trKey("成功"), args_.successDevices->size(), kMaterialGreen, true));
  row->addSpacing(kCardGap);
  row->addWidget(resultCard(shell::trKey("失败"), args_.failedDevices->size(), kMaterialRed, false));
  row->addStretch();
}

// The log list is as high as its entries, up to what 70 % of the window leaves it; the
// dialog is as high as the view it shows.
void DeviceLogDialog::fitHeight() {
  // A stacked widget takes the largest size hint among its pages. Marking the hidden page Ignored
  // takes it out of that reckoning, so the low result view is not held at the height of a long
  // log.
  for (int index = 0; index < views_->count(); ++index) {
    const bool shown = index == views_->currentIndex();
    views_->widget(index)->setSizePolicy(shown ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                                         shown ? QSizePolicy::Preferred : QSizePolicy::Ignored);
  }
  QWidget* top = window();
  // Until the dialog is placed in a window, window() is the dialog itself. Measuring against that
  // would tie the limit to its own height, so 0 stands for no window and the limit is left alone.
  const int window = top && top != this ? top->height() : 0;
  if (window > 0) {
    // Everything in the dialog but the list: the log view's height without the list, plus the top
    // and bottom insets. In a window 1000 high with a share of 0.7, a view of 500 that includes a
    // list of 300 leaves 200 + 32 = 232 for the rest, so the list may grow to 700 - 232 = 468.
    const int others = views_->widget(0)->sizeHint().height() - log_list_->sizeHint().height() + 2 * kInset;
    log_list_->setMostHeight(static_cast<int>(window * kMaxHeightShare) - others);
  }
  views_->updateGeometry();
  updateGeometry();
}

void DeviceLogDialog::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The constructor may run before the dialog has a window, so the window is picked up when shown.
  // If it is a different one from last time, the filter moves along, and resizes of the former
  // window no longer count.
  if (QWidget* top = window(); top && top != this && top != watched_window_) {
    if (watched_window_) watched_window_->removeEventFilter(this);
    watched_window_ = top;
    top->installEventFilter(this);
  }
  fitHeight();
}

bool DeviceLogDialog::eventFilter(QObject* watched, QEvent* event) {
  // Only looks at the resize and passes the event on, so the window still handles it.
  if (watched == watched_window_ && event->type() == QEvent::Resize) fitHeight();
  return QWidget::eventFilter(watched, event);
}

// Gives true when the close was carried out and false when the dialog stays, is already asking or
// was deleted meanwhile. Without a running add it closes straight away and onCancel is not called.
QCoro::Task<bool> DeviceLogDialog::_confirmClose() {
  if (!args_.isProcessing->value()) {
    // The callback is copied out first because it may delete the dialog, and no member is touched
    // after it.
    if (auto close = args_.onClose) close();
    co_return true;
  }
  // A second Escape or click while the question is open ends here, so questions do not stack up.
  if (asking_) co_return false;
  asking_ = true;
  // The dialog can be deleted while the answer is awaited, so this pointer is checked before any
  // member is used again.
  QPointer<DeviceLogDialog> self = this;
  AlertDialogSpec spec;
  spec.title = shell::trKey("确认取消");
  spec.message = shell::trKey("正在添加设备，确定要取消操作吗？");
  spec.actions = {{shell::trKey("继续添加"), {}}, {shell::trKey("取消添加"), kMaterialRed}};
  auto asking = showAlertDialog(this, std::move(spec));
  const std::optional<int> answer = co_await std::move(asking);
  if (!self) co_return false;
  asking_ = false;
  // The answer is the index of the chosen action: 0 goes on adding, 1 cancels. An empty answer
  // also differs from 1, so leaving the question without choosing keeps the run going.
  if (answer != 1) co_return false;
  // Copies: onClose closes (and may delete) this dialog.
  auto cancel = args_.onCancel;
  auto close = args_.onClose;
  // The run is cancelled before the dialog closes, while whatever onCancel relies on is still
  // there.
  if (cancel) cancel();
  if (close) close();
  co_return true;
}

QCoro::Task<void> DeviceLogDialog::_showDeviceDetailDialog(bool success) {
  // A copy, so the rows are built from one fixed set; devices finished later do not appear in a
  // detail dialog already open.
  const auto group = (success ? args_.successDevices : args_.failedDevices)->value();
  // A card that counts 0 still takes the click but opens nothing.
  if (group.empty()) co_return;
  const DialogStyles styles = dialogStyles(currentTheme());
  auto* list = new FittedScrollArea;
  list->setObjectName(QStringLiteral("detailList"));
  auto* rows = new QWidget;
  auto* column = new QVBoxLayout(rows);
  column->setContentsMargins(0, 0, 0, 0);
  for (const DeviceProcessResult& result : group) column->addWidget(detailRow(result, success, styles));
  column->addStretch();
  list->setWidget(rows);
  const int window = this->window() ? this->window()->height() : 0;
  // In a window 900 high the list may take 540 before it scrolls. Without a known height no limit
  // is set.
  if (window > 0) list->setMostHeight(static_cast<int>(window * kDetailHeightShare));
  AlertDialogSpec spec;
  spec.title = shell::trKey(success ? shell::trNoop("成功添加的设备") : shell::trNoop("添加失败的设备"));
  spec.titleColour = success ? kMaterialGreen : kMaterialRed;
  spec.content = list;
  spec.actions = {{shell::trKey("关闭"), {}}};
  // As wide as the space between this dialog's own side insets.
  spec.width = kWidth - 2 * kInset;
  auto showing = showAlertDialog(this, std::move(spec));
  (void)co_await std::move(showing);
}

MessageDialog* openDeviceLogDialog(QWidget* context, DeviceLogDialogArgs args) {
  QWidget* host = dialogHostOf(context);
  // Without a host to lie over, nothing is opened and the caller gets null, so the result has to
  // be checked before use.
  if (!host) return nullptr;
  auto* dialog = new DeviceLogDialogHost(host, std::move(args));
  core::showDialog(dialog, {}, navigatorOf(context));
  return dialog;
}

}  // namespace widgets
