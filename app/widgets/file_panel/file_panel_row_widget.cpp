/*
 * Shows one file as a snapshot: the constructor derives the row's state and look once and builds
 * the child widgets from them, and paintEvent draws the background from the same stored values. No
 * method here derives the state again, so a change needs a new row widget. Input flows the other
 * way: buttons, clicks and long presses launch coroutines on the logic, while the checkbox and
 * hovering write to the adapter and the view state. The logic is held by reference and must
 * outlive the row, and the device must not be null.
 */
#include "widgets/file_panel/file_panel_row_widget.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/coro.h"
#include "translations/tr.h"
#include "video_grid/marquee_widget.h"
#include "widgets/device_list/views/loading_animations.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/file_panel/file_panel_icons.h"
#include "widgets/file_panel/file_panel_texts.h"

namespace widgets {

namespace {

constexpr video_grid::MarqueeWidget::Timing kDownloadLineTiming{std::chrono::milliseconds(3000),
                                                                std::chrono::milliseconds(800),
                                                                std::chrono::milliseconds(800)};

QLabel* textLabel(const QString& text, double points, QFont::Weight weight, const QColor& colour, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setPointSizeF(points);
  font.setWeight(weight);
  label->setFont(font);
  // QLabel draws its text in the WindowText colour, so the style sheets set on a label later can
  // leave the text colour out.
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  return label;
}

// Elides to the label's width whenever it is laid out.
class ElidedLabel : public QLabel {
 public:
  using QLabel::QLabel;
  // The whole text is kept apart from the shown one. Eliding the shown text again would lose
  // characters for good, while eliding full_ brings them back when the label widens.
  void setFull(const QString& text) {
    full_ = text;
    setText(text);
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
  }
  // A plain label asks for its text's full width as its minimum, so the layout could not make it
  // narrower and nothing would be elided. Ten pixels lets it shrink.
  QSize minimumSizeHint() const override { return {10, QLabel::minimumSizeHint().height()}; }

 private:
  QString full_;
};

ElidedLabel* elidedLabel(const QString& text, double points, QFont::Weight weight, const QColor& colour,
                         QWidget* parent) {
  auto* label = new ElidedLabel(parent);
  QFont font = label->font();
  font.setPointSizeF(points);
  font.setWeight(weight);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  label->setFull(text);
  return label;
}

}  // namespace

QWidget* filePanelIconButton(const QPixmap& icon, int side, const QString& tooltip, bool enabled,
                             std::function<void()> press, const char* objectName, QWidget* parent) {
  // The object name and tooltip sit on this outer widget, as they do in the spinner form of the
  // cache button, so both forms can be found and hovered in the same way.
  auto* place = new QWidget(parent);
  place->setObjectName(QString::fromLatin1(objectName));
  place->setToolTip(tooltip);
  place->setFixedSize(side, side);
  auto* button = new QToolButton(place);
  button->setAutoRaise(true);
  button->setIcon(QIcon(icon));
  // The logical size is needed here: a glyph of side 14 holds 28 pixels but must be shown at 14.
  button->setIconSize(icon.deviceIndependentSize().toSize());
  button->setFixedSize(side, side);
  // Without a callback the button is disabled whatever the caller asked for, and no click is
  // connected, since calling an empty std::function throws.
  button->setEnabled(enabled && press);
  button->setCursor(Qt::PointingHandCursor);
  if (press) QObject::connect(button, &QToolButton::clicked, place, [press] { press(); });
  return place;
}

FilePanelRowWidget::FilePanelRowWidget(ReplayTimelineFilePanelLogic& logic, FilePanelDevice device,
                                       RecordFileTimeline file, QWidget* parent)
    : QWidget(parent), logic_(logic), device_(std::move(device)), file_(std::move(file)) {
  auto& adapter = logic_.adapter();
  const auto theme = currentTheme();
  deviceId_ = adapter.deviceIdOf(*device_);
  deviceColour_ = adapter.getDeviceColorById(deviceId_);
  fileColour_ = adapter.getRecordFileColor(file_);
  // The colours come first because the look needs them, and state and look come before the
  // children because the checkbox, the download line and both buttons read row_.
  row_ = deriveFilePanelRowState(logic_.status(), logic_.viewState(), *device_, file_);
  look_ = filePanelRowLook(row_, {deviceColour_, colourOf(theme.cardColor), colourOf(theme.dividerColor)});
  setAttribute(Qt::WA_Hover);
  setObjectName(QStringLiteral("fileRow"));
  if (row_.cached) setToolTip(shell::trKey("长按查看所在目录"));
  longPress_.setSingleShot(true);
  longPress_.setInterval(kLongPress);
  // The mark is set before the coroutine is launched, so the release that follows is not taken for
  // a click as well.
  connect(&longPress_, &QTimer::timeout, this, [this] {
    longPressed_ = true;
    core::launch(logic_.handleCachedFileLongPress(device_, file_), "file panel long press");
  });

  const QColor text = colourOf(theme.onSurface);
  const QColor faint = withOpacity(text, 0.55);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(6, 6, 8, 6);
  layout->setSpacing(6);

  auto* check = new QCheckBox(this);
  check->setObjectName(QStringLiteral("fileCheck"));
  const std::string key = logic_.fileKey(*device_, file_);
  check->setChecked(adapter.checkedFileKeys().value().count(key) != 0);
  check->setEnabled(!row_.batchRuns);
  // Connected after setChecked, so showing the initial state does not write it back. The lambda
  // refers to the adapter itself, not to the local name, and keeps its own copy of the key.
  connect(check, &QCheckBox::toggled, this, [&adapter, key](bool on) {
    // The set is read at the moment of the toggle, so files checked in other rows since this row
    // was built stay checked.
    auto keys = adapter.checkedFileKeys().value();
    if (on)
      keys.insert(key);
    else
      keys.erase(key);
    adapter.checkedFileKeys().set(keys);
  });
  layout->addWidget(check);

  auto* type = new QLabel(this);
  type->setFixedSize(18, 18);
  type->setAlignment(Qt::AlignCenter);
  // A radius of 9 on a square of 18 makes the tint a disc; it stays empty when the category has no
  // icon.
  type->setStyleSheet(QStringLiteral("background: %1; border-radius: 9px;").arg(withOpacity(fileColour_, 0.12).name(QColor::HexArgb)));
  const QIcon category = adapter.recordCategoryIcon(file_);
  if (!category.isNull()) type->setPixmap(category.pixmap(12, 12));
  layout->addWidget(type);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(1);
  texts->addWidget(elidedLabel(file_panel_texts::formatTime(file_.startTime) + QStringLiteral(" - ") +
                                   file_panel_texts::formatTime(file_.endTime),
                               11, QFont::DemiBold, text, this));
  texts->addWidget(elidedLabel(QString::fromStdString(file_.fileName), 10, QFont::Normal, faint, this));
  // The extra line exists only while this row's own download has received bytes, so rows can
  // differ in height. It scrolls sideways and is not elided, as its end holds the byte count.
  if (row_.downloadLine) {
    auto* line = textLabel(row_.progressText + QStringLiteral(" · ") + shell::trKey("已下载") + QStringLiteral(" ") +
                               file_panel_texts::formatBytes(row_.currentDownloadBytes),
                           10, QFont::Medium, deviceColour_, nullptr);
    auto* marquee = new video_grid::MarqueeWidget(line, kDownloadLineTiming, this);
    marquee->setObjectName(QStringLiteral("downloadLine"));
    marquee->setFixedHeight(line->sizeHint().height());
    texts->addWidget(marquee);
  }
  // Only the text column stretches. It takes the spare width and gives way first when the row is
  // narrow, while times and buttons on the right keep their size.
  layout->addLayout(texts, 1);

  auto* right = new QVBoxLayout;
  right->setSpacing(2);
  auto* top = new QHBoxLayout;
  top->setSpacing(4);
  QString chipText = adapter.recordCategoryLabel(file_);
  // The adapter's category label has precedence; the label of the file type fills in when there is
  // none.
  if (chipText.isEmpty()) chipText = file_panel_texts::fileTypeLabel(file_.fileType);
  auto* chip = textLabel(chipText, 9, QFont::DemiBold, fileColour_, this);
  chip->setObjectName(QStringLiteral("typeChip"));
  chip->setMaximumWidth(86);
  chip->setFixedHeight(chip->sizeHint().height());
  chip->setStyleSheet(QStringLiteral("background: %1; border-radius: 7px; padding: 0 5px;")
                          .arg(withOpacity(fileColour_, 0.14).name(QColor::HexArgb)));
  top->addWidget(chip);
  top->addWidget(textLabel(file_panel_texts::formatDuration(file_.endTime - file_.startTime), 9, QFont::Normal,
                           faint, this));
  right->addLayout(top);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(4);
  buttons->addStretch();
  cacheButton_ = buildCacheButton(deviceColour_);
  exportButton_ = buildExportButton();
  buttons->addWidget(cacheButton_);
  buttons->addWidget(exportButton_);
  right->addLayout(buttons);
  layout->addLayout(right);
}

QWidget* FilePanelRowWidget::buildCacheButton(const QColor& deviceColour) {
  const auto rule = filePanelCacheButton(row_);
  const auto icon = filePanelCacheIcon(row_);
  // This form has no button, so it starts no cache action. The offset of 3 is (20 - 14) / 2, which
  // centres the spinner in a place as large as the button's, and the layout does not shift when
  // one replaces the other.
  if (icon == FilePanelCacheIcon::spinner) {
    auto* place = new QWidget(this);
    place->setObjectName(QStringLiteral("cacheButton"));
    place->setToolTip(rule.tooltip);
    place->setFixedSize(20, 20);
    auto* spinner = new ProgressSpinner(14, place);
    spinner->setLook(deviceColour, 2);
    spinner->move(3, 3);
    return place;
  }
  const auto theme = currentTheme();
  // Dimming overrides the rest; otherwise the device's colour marks a file that is already cached.
  const QColor colour = rule.dimmed ? withOpacity(colourOf(theme.onSurface), 0.38)
                        : row_.cached ? deviceColour
                                      : colourOf(theme.onSurfaceVariant);
  // The spinner case has returned above, so the last branch stands for the download icon alone.
  const FilePanelGlyph glyph = icon == FilePanelCacheIcon::remove    ? FilePanelGlyph::remove
                               : icon == FilePanelCacheIcon::refresh ? FilePanelGlyph::refresh
                                                                     : FilePanelGlyph::downloadForOffline;
  // The callback captures this. That holds because the button is a child of the row and is
  // destroyed with it.
  return filePanelIconButton(
      filePanelGlyph(glyph, colour, 14), 20, rule.tooltip, rule.enabled,
      [this] { core::launch(logic_.quickCacheFile(device_, file_, file_.isDownload), "file panel cache"); },
      "cacheButton", this);
}

QWidget* FilePanelRowWidget::buildExportButton() {
  const auto rule = filePanelExportButton(row_);
  const auto theme = currentTheme();
  // The colour follows dimmed and not enabled, so an uncached file can show a grey share icon that
  // still reacts to a press.
  const QColor colour =
      rule.dimmed ? withOpacity(colourOf(theme.onSurface), 0.38) : colourOf(theme.onSurfaceVariant);
  return filePanelIconButton(
      filePanelGlyph(FilePanelGlyph::share, colour, 14), 20, rule.tooltip, rule.enabled,
      [this] { core::launch(logic_.quickExportFile(device_, file_), "file panel export"); }, "exportButton", this);
}

void FilePanelRowWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // A pen covers half its width on either side of the path. Moving the box in by that half, 0.75
  // for a border of 1.5, keeps the whole border inside the widget.
  const QRectF box = QRectF(rect()).adjusted(look_.borderWidth / 2, look_.borderWidth / 2, -look_.borderWidth / 2,
                                             -look_.borderWidth / 2);
  QPainterPath shape;
  shape.addRoundedRect(box, 6, 6);
  p.fillPath(shape, look_.fill);
  if (auto fraction = filePanelRowFillFraction(row_)) {
    // The clip keeps the bar's square corners inside the rounded shape. Restoring the painter
    // afterwards is needed, or the border drawn last would lose its outer half to the clip.
    p.save();
    p.setClipPath(shape);
    // The fill grows from the left: a fraction of 0.25 on a box 400 wide covers 100. It turns
    // fainter once the download is finishing.
    p.fillRect(QRectF(box.left(), box.top(), box.width() * *fraction, box.height()),
               withOpacity(fileColour_, row_.finishing ? 0.10 : 0.18));
    p.restore();
  }
  if (row_.cached) {
    const int side = 34;
    // The mark ends 40 short of the right edge and is centred vertically: in a row of 360 by 50
    // its corner is at (286, 8). Child widgets are painted after this, so they lie on top of it.
    p.drawPixmap(QPoint(width() - 40 - side, (height() - side) / 2),
                 filePanelGlyph(FilePanelGlyph::cloudDone, withOpacity(deviceColour_, 0.15), side));
  }
  // The border comes last so that neither the background nor the progress fill covers its inner
  // half.
  p.setPen(QPen(look_.border, look_.borderWidth));
  p.drawPath(shape);
}

void FilePanelRowWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  // Clearing the mark at each press keeps an earlier long press from swallowing this click.
  longPressed_ = false;
  longPress_.start();
}

void FilePanelRowWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  // A timer that is no longer running has either fired or was never started by a press on this
  // row; neither is a click. Stopping it while it still runs is what turns the press into a click.
  const bool wasLong = longPressed_ || !longPress_.isActive();
  longPress_.stop();
  if (wasLong) return;
  // A click focuses the timeline at the file's first second, not at the place pressed within the
  // row.
  core::launch(logic_.handleFileClick(device_, file_, file_.firstSecondOfDay()), "file panel row tap");
}

void FilePanelRowWidget::enterEvent(QEnterEvent*) {
  // The hover position is kept per device, so the rows of one device share a single entry and the
  // row entered last sets it.
  logic_.viewState().deviceHoverProgress.put(deviceId_, file_.firstSecondOfDay());
}

// Qt sends the leave of the old row before the enter of the new one, so moving between neighbours
// ends with the new row's value in place and not with an empty entry.
void FilePanelRowWidget::leaveEvent(QEvent*) { logic_.viewState().deviceHoverProgress.remove(deviceId_); }

}  // namespace widgets
