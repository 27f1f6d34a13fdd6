/*
 * Draws the panel by throwing the card away and building it again from the logic's current state,
 * instead of updating its widgets in place. Listeners on the view state and the adapter lead to
 * scheduleBuild(), which folds a burst of changes into one build(); that refreshes the timeline,
 * replaces the card and sets the busy veil. Presses go the other way: controls call the logic, and
 * the resulting state changes come back through the listeners. A card's callbacks copy the device
 * and file list they need, because they run long after the build that made them.
 */
#include "widgets/file_panel/replay_timeline_file_panel_view.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "translations/tr.h"
#include "widgets/device_list/views/loading_animations.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/file_panel/file_panel_header_buttons.h"
#include "widgets/file_panel/file_panel_icons.h"
#include "widgets/file_panel/file_panel_row_widget.h"
#include "widgets/timeline/device_vertical_timeline.h"

namespace widgets {

// The veil over the whole panel while a single action or a navigation runs: it fades
// in over 150 ms and takes every press; otherwise it is hidden.
class FilePanelBusyOverlay : public QWidget {
 public:
  explicit FilePanelBusyOverlay(QWidget* parent) : QWidget(parent), effect_(new QGraphicsOpacityEffect(this)) {
    setObjectName(QStringLiteral("busyOverlay"));
    setGraphicsEffect(effect_);
    auto* layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignCenter);
    auto* spinner = new ProgressSpinner(20, this);
    spinner->setLook(Qt::white, 2);
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("busyMessage"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    // Two lines of text at most; a longer message is cut off instead of pushing the spinner away.
    message_->setMaximumHeight(message_->fontMetrics().lineSpacing() * 2);
    message_->setStyleSheet(QStringLiteral("color: white;"));
    layout->addWidget(message_);
    hide();
  }

  // Hides QWidget's show() without arguments, so callers use this form. An empty message falls
  // back to the general loading text.
  void show(bool busy, const QString& message) {
    message_->setText(message.isEmpty() ? shell::trKey("正在加载数据") : message);
    // When the veil is already up, only its text changes and the fade doesn't start again.
    if (busy == isVisible()) return;
    setVisible(busy);
    if (!busy) return;
    // Lifts the veil above its siblings, the timeline and the card holder, so that presses reach
    // it first.
    raise();
    auto* fade = new QPropertyAnimation(effect_, "opacity", this);
    fade->setDuration(150);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // The animation deletes itself at its end; each showing makes a fresh one.
    fade->start(QAbstractAnimation::DeleteWhenStopped);
  }
  QString message() const { return message_->text(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    // An alpha of 71 out of 255 is about 28 percent black, so the panel stays readable underneath.
    p.fillPath(shape, QColor(0, 0, 0, 71));
  }
  // Accepting stops the event here; a plain QWidget ignores presses, and Qt would pass them on to
  // the parent.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }

 private:
  QGraphicsOpacityEffect* effect_;
  QLabel* message_ = nullptr;
};

namespace {

// Selects all: a label or badge that acts like a button while enabled.
class TapLabel : public QLabel {
 public:
  TapLabel(const QString& text, std::function<void()> tap, QWidget* parent) : QLabel(text, parent), tap_(std::move(tap)) {}

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Acts on release, as a button does: sliding off the label before letting go cancels the tap.
    if (isEnabled() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) tap_();
  }

 private:
  std::function<void()> tap_;
};

// The switch has no default, so a compiler that checks enum switches can report a newly added
// icon; a value outside the enum falls through to the info glyph.
FilePanelGlyph glyphOf(FilePanelHeaderIcon icon) {
  switch (icon) {
    case FilePanelHeaderIcon::stopCircle: return FilePanelGlyph::stopCircle;
    case FilePanelHeaderIcon::download: return FilePanelGlyph::download;
    case FilePanelHeaderIcon::sendToDevice: return FilePanelGlyph::sendToDevice;
    case FilePanelHeaderIcon::cancelCircle: return FilePanelGlyph::cancelCircle;
    case FilePanelHeaderIcon::target: return FilePanelGlyph::target;
  }
  return FilePanelGlyph::info;
}

// Copies each file into a shared object of its own, so the timeline's list doesn't depend on the
// lifetime of the list passed in.
TimelineFileList timelineFilesOf(const RecordFileList& files) {
  auto list = std::make_shared<TimelineFiles>();
  for (const auto& file : files) list->push_back(std::make_shared<RecordFileTimeline>(file));
  return list;
}

}  // namespace

ReplayTimelineFilePanelView::ReplayTimelineFilePanelView(ReplayTimelineFilePanelLogic& logic, int height,
                                                         QWidget* parent)
    : QWidget(parent), logic_(logic), height_(height) {
  setObjectName(QStringLiteral("replayFilePanel"));
  setFixedHeight(height_);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 10, 0);
  row->setSpacing(10);
  timeline_ = new DeviceVerticalTimeline({}, this);
  timeline_->setFixedWidth(kTimelineWidth);
  row->addWidget(timeline_);
  cardHolder_ = new QWidget(this);
  auto* holder = new QVBoxLayout(cardHolder_);
  holder->setContentsMargins(0, 8, 0, 8);
  row->addWidget(cardHolder_, 1);
  // Left out of the row layout on purpose, since it has to cover the other children; resizeEvent()
  // gives it its size.
  overlay_ = new FilePanelBusyOverlay(this);
  followTheme(this);

  auto& view = logic_.viewState();
  auto& adapter = logic_.adapter();
  // Ignores the new value: the build reads the current state itself, so one generic listener
  // serves sources of different types.
  auto changed = [this](const auto&) { scheduleBuild(); };
  view.clickBusy.listen(this, changed);
  view.selectedFileKey.listen(this, changed);
  view.batchExecutingFileKey.listen(this, changed);
  view.singleDeviceRx.listen(this, changed);
  view.deviceFocusProgress.listen(this, changed);
  // Hover progress touches the timeline alone, so moving the pointer doesn't rebuild the card and
  // its rows.
  view.deviceHoverProgress.listen(this, [this](const auto&) { buildTimeline(); });
  view.deviceDownloadProgress.listen(this, changed);
  view.activeFileDownloadProgressRx.listen(this, changed);
  adapter.timelineRecordings().listen(this, changed);
  adapter.deviceLoadingStates().listen(this, changed);
  adapter.checkedFileKeys().listen(this, changed);
  adapter.batchCaching().listen(this, changed);
  adapter.batchExporting().listen(this, changed);
  adapter.batchDoneCount().listen(this, changed);
  adapter.batchTotalCount().listen(this, changed);
  adapter.controlState().operationMessagesByMainId.listen(this, changed);
  adapter.controlState().operationBusyByMainId.listen(this, changed);
  // Builds at once, so the panel has its card when the constructor returns.
  build();
}

QWidget* ReplayTimelineFilePanelView::busyOverlay() const { return overlay_; }

// Three changes in one turn of the event loop set the flag once and start one timer, so they cost
// one build. With `this` as the timer's context, the callback is dropped if the panel is destroyed
// first.
void ReplayTimelineFilePanelView::scheduleBuild() {
  if (buildPending_) return;
  buildPending_ = true;
  QTimer::singleShot(0, this, [this] {
    // A direct build() in the meantime clears the flag, and the queued one then has nothing to do.
    if (buildPending_) build();
  });
}

void ReplayTimelineFilePanelView::build() {
  // Cleared first, so a change made during this build, for example by syncBatchExecutingFile(),
  // schedules another build instead of being swallowed.
  buildPending_ = false;
  buildTimeline();
  const FilePanelDevice device = logic_.singleDevice();
  if (card_) {
    // A press inside the old card may still be on the stack.
    card_->hide();
    // Leaving the parent also takes the old card out of the holder's layout, so the new card
    // doesn't share the space with it until the deferred delete runs.
    card_->setParent(nullptr);
    card_->deleteLater();
  }
  card_ = device ? _buildCompactFileList(device) : _buildEmptyState();
  cardHolder_->layout()->addWidget(card_);
  // Set on every build, so both the veil and its text follow the state; without a device the
  // message is empty and the veil's own default is used.
  overlay_->show(logic_.viewState().clickBusy.value(),
                 device ? logic_.status().operationMessage(*device) : QString());
  update();
}

// Fills a complete set of parameters each time, so nothing from an earlier device or day is left
// over in them. It stands apart from build() because hover changes call it alone.
void ReplayTimelineFilePanelView::buildTimeline() {
  auto& view = logic_.viewState();
  auto& adapter = logic_.adapter();
  DeviceVerticalTimelineParams params;
  params.selectedDevices = view.singleDeviceRx.value();
  for (const auto& [id, files] : logic_.timelineRecordingsForFilePanel()) params.deviceRecordFiles[id] = timelineFilesOf(files);
  params.deviceLoadingStates = adapter.deviceLoadingStates().value();
  // Entries whose progress is null are skipped, so the timeline gets plain numbers for running
  // downloads only.
  for (const auto& [key, progress] : view.deviceDownloadProgress.value())
    if (progress) params.deviceDowloadProgress[key] = progress->value();
  params.deviceFocusProgress = view.deviceFocusProgress.value();
  params.deviceHoverProgress = view.deviceHoverProgress.value();
  for (const auto& [id, progress] : view.activeFileDownloadProgressRx.value())
    if (progress) params.activeFileDownloadProgress[id] = progress->value();
  // The capture refers to the adapter object, not to the local name, so the callback works after
  // this method returns for as long as the logic keeps its adapter.
  params.getDeviceColor = [&adapter](const std::string& id, int) { return adapter.getDeviceColorById(id); };
  // The colour function itself is kept in the callback, and each result is turned into Qt's packed
  // 32-bit RGBA value.
  params.getFileTypeColor = [colour = adapter.getFileTypeColor()](int type) { return colour(type).rgba(); };
  // Hovering needs no reaction here, but the timeline still gets a function it can call.
  params.onDeviceHover = [](const TimelineDevice&, bool, int) {};
  // Clicks on the strip take the same path through the logic as other file clicks, with the
  // clicked second passed along.
  params.onFileClick = [this](const TimelineDevice& device, const TimelineFile& file, int second) {
    return logic_.handleFileClick(device, *file, second);
  };
  params.height = height_;
  timeline_->setParameters(std::move(params));
}

QWidget* ReplayTimelineFilePanelView::_buildEmptyState() {
  const auto theme = currentTheme();
  auto* card = new QWidget(cardHolder_);
  card->setObjectName(QStringLiteral("emptyState"));
  card->setAttribute(Qt::WA_StyledBackground);
  // The id selector limits the border to the card; without it the rule would reach the icon and
  // the text too.
  card->setStyleSheet(QStringLiteral("#emptyState { border: 1px solid %1; border-radius: 8px; }")
                          .arg(colourOf(theme.dividerColor).name(QColor::HexArgb)));
  auto* layout = new QVBoxLayout(card);
  layout->setAlignment(Qt::AlignCenter);
  auto* icon = new QLabel(card);
  icon->setPixmap(filePanelGlyph(FilePanelGlyph::folderOpen, withOpacity(colourOf(theme.onSurface), 0.45), 36));
  layout->addWidget(icon, 0, Qt::AlignHCenter);
  auto* text = new QLabel(shell::trKey("请选择设备后查看录像文件"), card);
  text->setObjectName(QStringLiteral("emptyText"));
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignCenter);
  layout->addWidget(text);
  return card;
}

// Builds the header and the scrolling list from one snapshot of the files, so the counts, the
// check states and the rows agree with each other.
QWidget* ReplayTimelineFilePanelView::_buildCompactFileList(const FilePanelDevice& device) {
  const RecordFileList files = logic_.filesForDevice(*device);
  // Goes before the rows are made, so that they are built on the synced batch state.
  logic_.syncBatchExecutingFile(device, files);
  auto* card = new QWidget(cardHolder_);
  card->setObjectName(QStringLiteral("fileCard"));
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(_buildHeader(device, files));
  auto* area = new QScrollArea(card);
  area->setObjectName(QStringLiteral("fileList"));
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget(area);
  auto* list = new QVBoxLayout(content);
  list->setContentsMargins(0, 6, 0, 6);
  list->setSpacing(6);
  _buildDeviceFileSection(list, device, files);
  // The stretch takes up the spare height, so a short list stays at the top with its rows
  // unstretched.
  list->addStretch();
  area->setWidget(content);
  // Read while the controller still belongs to the previous list; attach() below hands it the new
  // scroll area.
  const int offset = logic_.viewState().fileListScrollController.offset();
  layout->addWidget(area, 1);
  logic_.viewState().fileListScrollController.attach(area);
  area->verticalScrollBar()->setValue(offset);
  return card;
}

QWidget* ReplayTimelineFilePanelView::_buildHeader(const FilePanelDevice& device, const RecordFileList& files) {
  const auto theme = currentTheme();
  auto& adapter = logic_.adapter();
  const auto& status = logic_.status();
  const bool batchRuns = status.isBatchRunning();
  // Selecting is locked during a batch, so the checked files can't be changed from here while they
  // are being worked on.
  const bool enabled = !files.empty() && !batchRuns;
  const int checked = status.checkedFileCount(*device, files);

  auto* header = new QWidget(cardHolder_);
  header->setObjectName(QStringLiteral("fileHeader"));
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);

  auto* box = new QWidget(header);
  box->setFixedSize(42, 40);
  auto* all = new QCheckBox(box);
  all->setObjectName(QStringLiteral("selectAll"));
  all->move(4, 10);
  // The test for an empty list is needed because 0 checked of 0 files would otherwise tick the
  // box. With 3 files, 3 checked ticks it and 2 don't.
  all->setChecked(!files.empty() && checked == static_cast<int>(files.size()));
  all->setEnabled(enabled);
  // Connected after setChecked(), so showing the current state isn't taken for a press and doesn't
  // write the selection back.
  connect(all, &QCheckBox::toggled, this,
          [this, device, files](bool on) { logic_.toggleAllFilesChecked(*device, files, on); });
  // Gives no wanted state, unlike the check box; the badge and the label share this one callback.
  auto tapAll = [this, device, files] { logic_.toggleAllFilesChecked(*device, files); };
  auto* badge = new TapLabel(QString::number(checked), tapAll, box);
  badge->setObjectName(QStringLiteral("checkedBadge"));
  badge->setToolTip(shell::trKey("已勾选 @count").replace(QStringLiteral("@count"), QString::number(checked)));
  badge->setAlignment(Qt::AlignCenter);
  badge->setMinimumSize(18, 16);
  badge->setEnabled(enabled);
  badge->setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
  const QColor badgeFill = enabled ? colourOf(theme.primary) : withOpacity(colourOf(theme.onSurface), 0.38);
  badge->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 8px; font-weight: bold; "
                                      "font-size: 10pt; padding: 0 3px;")
                           .arg(badgeFill.name(QColor::HexArgb)));
  // The badge must have its final size before it is placed from its width and height.
  badge->adjustSize();
  // Pins the badge to the lower right corner of the 42 by 40 box. At its minimum of 18 by 16 it
  // lands at (24, 24); a wider number grows to the left.
  badge->move(42 - badge->width(), 40 - badge->height());
  row->addWidget(box);
  auto* label = new TapLabel(shell::trKey("全选"), tapAll, header);
  label->setObjectName(QStringLiteral("selectAllLabel"));
  QFont font = label->font();
  font.setPointSizeF(14);
  font.setWeight(QFont::DemiBold);
  label->setFont(font);
  label->setEnabled(enabled);
  label->setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
  row->addWidget(label);

  auto* strip = new QScrollArea(header);
  strip->setFrameShape(QFrame::NoFrame);
  strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // scrolls by the wheel
  strip->setWidgetResizable(true);
  strip->setFixedHeight(34);
  auto* actions = new QWidget(strip);
  auto* actionRow = new QHBoxLayout(actions);
  actionRow->setContentsMargins(4, 0, 0, 0);
  actionRow->setSpacing(2);
  for (const auto& button : filePanelHeaderButtons(logic_, device, files))
    actionRow->addWidget(_buildHeaderActionButton(button));
  if (batchRuns) {
    const int total = adapter.batchTotalCount().value();
    // A total below 1 shows "0/0", whatever the done count says; with 2 done of 5 it reads "2/5".
    auto* count = new QLabel(total < 1 ? QStringLiteral("0/0")
                                       : QStringLiteral("%1/%2").arg(adapter.batchDoneCount().value()).arg(total),
                             actions);
    count->setObjectName(QStringLiteral("batchCount"));
    actionRow->addWidget(count);
  }
  const QString message = status.operationMessage(*device);
  if (!message.isEmpty()) {
    // A message can outlast its operation: while the work runs it gets a spinner, afterwards an
    // info icon.
    if (status.hasOperationInProgress(*device)) {
      auto* spinner = new ProgressSpinner(14, actions);
      actionRow->addWidget(spinner);
    } else {
      auto* info = new QLabel(actions);
      info->setPixmap(filePanelGlyph(FilePanelGlyph::info, colourOf(theme.onSurfaceVariant), 14));
      actionRow->addWidget(info);
    }
    auto* text = new QLabel(actions);
    text->setObjectName(QStringLiteral("operationMessage"));
    text->setToolTip(message);
    text->setMaximumWidth(180);
    // Shortened to the same 180 pixels as the maximum width, so a long text ends in an ellipsis
    // and not in a hard cut; the tooltip has it in full.
    text->setText(text->fontMetrics().elidedText(message, Qt::ElideRight, 180));
    actionRow->addWidget(text);
  }
  actionRow->addStretch();
  strip->setWidget(actions);
  row->addWidget(strip, 1);
  auto* number = new QLabel(QString::number(files.size()), header);
  number->setObjectName(QStringLiteral("fileCount"));
  row->addWidget(number);
  return header;
}

// A disabled button keeps its place and tooltip and is only drawn fainter, at 38 percent of the
// surface text colour.
QWidget* ReplayTimelineFilePanelView::_buildHeaderActionButton(const FilePanelHeaderButton& button) {
  const auto theme = currentTheme();
  const QColor colour =
      button.enabled ? colourOf(theme.onSurfaceVariant) : withOpacity(colourOf(theme.onSurface), 0.38);
  return filePanelIconButton(filePanelGlyph(glyphOf(button.icon), colour, 18), 26, button.tooltip, button.enabled,
                             button.press, button.name, nullptr);
}

// Adds one of three things: the loading line, the line for a day without files, or one row per
// file.
void ReplayTimelineFilePanelView::_buildDeviceFileSection(QVBoxLayout* list, const FilePanelDevice& device,
                                                          const RecordFileList& files) {
  auto& adapter = logic_.adapter();
  auto& view = logic_.viewState();
  const auto theme = currentTheme();
  const std::string id = adapter.deviceIdOf(*device);
  // A device without an entry counts as not loading. While loading, rows are held back even if
  // some files are already known.
  if (const bool* loading = adapter.deviceLoadingStates().find(id); loading && *loading) {
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->addWidget(new ProgressSpinner(14, line));
    auto* text = new QLabel(shell::trKey("加载录像文件中..."), line);
    text->setObjectName(QStringLiteral("loadingLine"));
    row->addWidget(text);
    row->addStretch();
    list->addWidget(line);
    return;
  }
  // Reached only when nothing is loading, so an unfinished load isn't reported as an empty day.
  if (files.empty()) {
    auto* text = new QLabel(shell::trKey("当天无录像文件"));
    text->setObjectName(QStringLiteral("noFilesLine"));
    text->setStyleSheet(QStringLiteral("color: %1; font-size: 9pt;")
                            .arg(withOpacity(colourOf(theme.onSurface), 0.5).name(QColor::HexArgb)));
    list->addWidget(text, 0, Qt::AlignHCenter);
    return;
  }
  for (const auto& file : files) {
    auto* row = new FilePanelRowWidget(logic_, device, file);
    const std::string key = logic_.fileKey(*device, file);
    row->setProperty("fileKey", QString::fromStdString(key));
    // Points the file's key at the row of this build, replacing the one from the card before; if
    // two files shared a key, the later row would win.
    view.fileItemKeys[key] = row;
    list->addWidget(row);
  }
}

void ReplayTimelineFilePanelView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), 8, 8);
  // The colour is read at paint time, so a repaint is enough to pick up a changed theme.
  p.fillPath(shape, colourOf(currentTheme().scaffoldBackground));
}

void ReplayTimelineFilePanelView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The veil has no layout to size it, so it is stretched over the panel by hand at every resize.
  overlay_->setGeometry(rect());
}

}  // namespace widgets
