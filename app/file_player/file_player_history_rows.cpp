/*
 * Draws the rows of the history list: group headers, the load-more row and file records with a
 * cover, two lines of text and a menu. A header reads the state once, when built, and is replaced
 * when its key changes. A record listens to its metadata and to the selection of its mode, and
 * refresh() works out all it shows. Clicks go to the controller, whose state changes bring the
 * rows up to date; a record also tells a click from a long press with a timer.
 */
#include "file_player/file_player_history_rows.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVBoxLayout>

#include "core/coro.h"
#include "file_player/file_player_app_logic.h"
#include "file_player/file_player_covers.h"
#include "file_player/file_player_delete_menu.h"
#include "file_player/file_player_history.h"
#include "file_player/file_player_images.h"
#include "file_player/file_player_library.h"
#include "file_player/file_player_panel_icons.h"
#include "file_player/file_player_panel_look.h"
#include "file_player/file_player_picture_cache.h"
#include "file_player/file_player_playback.h"
#include "file_player/file_player_playlist.h"
#include "translations/tr.h"

namespace file_player {
namespace {

const QString kSeparator = QStringLiteral("  ·  ");

// The uncut text is kept in a property, since the label's own text may be shortened. A label not
// yet wider than its minimum of 10 gets the full text, and ElidedLabel cuts it when the layout
// resizes it.
void setElided(QLabel* label, const QString& text) {
  label->setProperty("fullText", text);
  label->setText(label->width() > 10 ? label->fontMetrics().elidedText(text, Qt::ElideRight, label->width()) : text);
}

PanelIcon groupIcon(FilePlayerHistoryGroupMode mode, bool collapsed) {
  switch (mode) {
    case FilePlayerHistoryGroupMode::none:
      return PanelIcon::list;
    case FilePlayerHistoryGroupMode::folder:
      return collapsed ? PanelIcon::folderClosed : PanelIcon::folderOpen;
    case FilePlayerHistoryGroupMode::disk:
      return PanelIcon::drive;
    case FilePlayerHistoryGroupMode::type:
      return PanelIcon::puzzle;
  }
  return PanelIcon::list;
}

// A label that cuts its text to its width whenever it is resized.
class ElidedLabel final : public QLabel {
 public:
  explicit ElidedLabel(QWidget* parent, Qt::TextElideMode mode = Qt::ElideRight) : QLabel(parent), mode_(mode) {}

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    // Cuts from the property and not from text(), so that a widened label gets its lost characters
    // back.
    const QString full = property("fullText").toString();
    if (!full.isEmpty()) setText(fontMetrics().elidedText(full, mode_, width()));
  }

 private:
  Qt::TextElideMode mode_;
};

ElidedLabel* rowLabel(QWidget* parent, int pixelSize, bool bold, Qt::TextElideMode mode = Qt::ElideRight) {
  auto* label = new ElidedLabel(parent, mode);
  // Plain text, so that a file name containing markup is shown literally.
  label->setTextFormat(Qt::PlainText);
  label->setMinimumWidth(10);
  // Ignoring the width hint keeps a long path from widening the row; the label takes what the
  // layout leaves.
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  label->setFont(font);
  return label;
}

}  // namespace

// The cover box.

FilePlayerCoverBox::FilePlayerCoverBox(bool video, QWidget* parent) : QWidget(parent), video_(video) {
  setObjectName(QStringLiteral("coverBox"));
  setFixedSize(kCoverWidth, kCoverHeight);
}

// The identity decides whether a picture is loaded: with the same one, just the active flag and
// the drawing change. An empty file stands for no picture and shows the icon.
void FilePlayerCoverBox::show(const QString& file, const QString& identity, bool active) {
  active_ = active;
  if (identity != identity_) {
    identity_ = identity;
    if (file.isEmpty()) {
      picture_ = QImage();
    } else {
      // A file that cannot be read shows the icon; so does one still being read.
      picture_ = FilePlayerPictureCache::instance().picture(
          file, QSize(kCoverWidth * 2, kCoverHeight * 2), this, [this, identity](const QImage& image) {
            // The box may have moved on to another picture while this one was being read; a late
            // result must not replace the newer one.
            if (identity_ != identity) return;
            picture_ = image;
            update();
          });
    }
  }
  update();
}

void FilePlayerCoverBox::paintEvent(QPaintEvent*) {
  const PanelLook& look = panelLook();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  // Half a pixel inwards puts the 1 px outline on whole pixels.
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  painter.fillPath(shape, look.boxFill);
  if (!picture_.isNull()) {
    painter.save();
    painter.setClipPath(shape);
    // Scales the picture to the full box without keeping its proportions.
    painter.drawImage(rect(), picture_);
    painter.restore();
  } else {
    const QColor colour = active_ ? look.muted : look.faint;
    const QPixmap icon = panelIcon(video_ ? PanelIcon::videoFile : PanelIcon::picture, colour, 22);
    painter.drawPixmap((width() - 22) / 2, (height() - 22) / 2, icon);
  }
  // The outline comes last, over the edge of the picture, and outside the clip that restore() has
  // lifted.
  painter.setPen(QPen(look.boxLine, 1));
  painter.drawPath(shape);
}

// Group header.

FilePlayerGroupRow::FilePlayerGroupRow(FilePlayerAppLogic& logic, const FilePlayerHistoryEntry& entry, QWidget* parent)
    : QWidget(parent), logic_(&logic), key_(entry.groupKey.value_or(QString())) {
  setObjectName(QStringLiteral("history-group-") + key_);
  setCursor(Qt::PointingHandCursor);
  const PanelLook& look = panelLook();
  // Read once: folding changes the row's key in the panel, which replaces this widget, so there is
  // nothing to update here.
  const bool collapsed = logic.state().collapsedHistoryGroupKeys.value().count(key_) != 0;
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(12, 0, 12, 0);
  line->setSpacing(8);
  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("groupIcon"));
  icon->setPixmap(panelIcon(groupIcon(logic.state().historyGroupMode.value(), collapsed), look.muted, 18));
  icon->setProperty("collapsed", collapsed);
  line->addWidget(icon);
  const QString label = entry.label.value_or(QString());
  // Cut in the middle, so that the count stays in sight.
  auto* title = rowLabel(this, 13, true, Qt::ElideMiddle);
  title->setObjectName(QStringLiteral("groupTitle"));
  title->setStyleSheet(QStringLiteral("color:%1;").arg(look.text.name()));
  // For a label abc with 12 files this is abc (12). The text starts uncut and is shortened at the
  // first resize.
  title->setProperty("fullText", label + QStringLiteral(" (") + QString::number(entry.count) + QLatin1Char(')'));
  title->setText(title->property("fullText").toString());
  title->setToolTip(label);
  line->addWidget(title, 1);
  auto* chevron = new QLabel(this);
  chevron->setObjectName(QStringLiteral("groupChevron"));
  chevron->setPixmap(panelIcon(collapsed ? PanelIcon::chevronDown : PanelIcon::chevronUp, look.muted, 18));
  line->addWidget(chevron);
}

void FilePlayerGroupRow::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing outside the row lets the user abandon the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && logic_) {
    logic_->history().toggleGroup(key_);
  }
}

// Load more.

FilePlayerLoadMoreRow::FilePlayerLoadMoreRow(FilePlayerAppLogic& logic, QWidget* parent) : QWidget(parent), logic_(&logic) {
  setObjectName(QStringLiteral("history-load-more"));
  setCursor(Qt::PointingHandCursor);
  const PanelLook& look = panelLook();
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(12, 0, 12, 0);
  line->addStretch();
  auto* icon = new QLabel(this);
  icon->setPixmap(panelIcon(PanelIcon::dots, look.muted, 18));
  line->addWidget(icon);
  auto* text = new QLabel(shell::trKey("加载更多数据"), this);
  text->setObjectName(QStringLiteral("loadMoreText"));
  text->setStyleSheet(QStringLiteral("color:%1;").arg(look.muted.name()));
  line->addWidget(text);
  line->addStretch();
}

void FilePlayerLoadMoreRow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && logic_) logic_->history().loadMore();
}

// Record rows.

FilePlayerRecordRow::FilePlayerRecordRow(FilePlayerAppLogic& logic, QString path, FilePlayerContentMode mode, QWidget* parent)
    : QWidget(parent), logic_(&logic), path_(std::move(path)), mode_(mode) {
  const bool video = mode == FilePlayerContentMode::video;
  // The same string as the row's key in the panel's list.
  setObjectName((video ? QStringLiteral("video-history-") : QStringLiteral("image-history-")) + path_);
  setMouseTracking(true);
  // A click moves the focus off the search field, so that Delete reaches the record.
  setFocusPolicy(Qt::ClickFocus);
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(8, 6, 4, 6);
  line->setSpacing(8);
  auto* leading = new QWidget(this);
  leading->setFixedWidth(72);
  auto* leadingLine = new QHBoxLayout(leading);
  leadingLine->setContentsMargins(0, 0, 0, 0);
  cover_ = new FilePlayerCoverBox(video, leading);
  leadingLine->addWidget(cover_);
  line->addWidget(leading);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  title_ = rowLabel(this, 13, false);
  title_->setObjectName(QStringLiteral("recordTitle"));
  subtitle_ = rowLabel(this, 11, false);
  subtitle_->setObjectName(QStringLiteral("recordSubtitle"));
  texts->addWidget(title_);
  texts->addWidget(subtitle_);
  line->addLayout(texts, 1);
  const bool missing = logic.playlist().isPathMissingForList(path_);
  menu_ = new FilePlayerDeleteMenuButton(logic, path_, mode, missing, this);
  line->addWidget(menu_);
  longPress_.setSingleShot(true);
  longPress_.setInterval(kLongPressMs);
  connect(&longPress_, &QTimer::timeout, this, [this] {
    // Marks the press as used, so that the release after it does not also open the file.
    longPressed_ = true;
    if (logic_) core::launch(logic_->playlist().openFileLocation(path_), "file player reveal");
  });
  tooltip_.setSingleShot(true);
  tooltip_.setInterval(kTooltipDelayMs);
  connect(&tooltip_, &QTimer::timeout, this, [this] { QToolTip::showText(QCursor::pos(), path_, this); });
  FilePlayerAppState& state = logic.state();
  // Listens to this file's own record, so a change of its metadata refreshes one row without a
  // rebuild of the list.
  logic.playlist().recordMetadataForPath(path_).revision.listen(this, [this](const int&) { refresh(); });
  (video ? state.selectedFilePath : state.selectedImagePath).listen(this, [this](const QString&) { refresh(); });
  refresh();
}

// Gives the uncut text, whatever the label shows at its present width.
QString FilePlayerRecordRow::subtitle() const { return subtitle_->property("fullText").toString(); }

// Runs at construction and on each change of the record or the selection. It recomputes everything
// from the controller, so it may be called at any time and in any order with other updates.
void FilePlayerRecordRow::refresh() {
  if (!logic_) return;
  FilePlayerAppLogic& logic = *logic_;
  const PanelLook& look = panelLook();
  const bool video = mode_ == FilePlayerContentMode::video;
  const bool missing = logic.playlist().isPathMissingForList(path_);
  clickable_ = video ? logic.playback().isPathPlayableForList(path_) : logic.images().isImagePathViewableForList(path_);
  const QString& selected = video ? logic.state().selectedFilePath.value() : logic.state().selectedImagePath.value();
  // With nothing selected, the path comparison is skipped and no row is marked.
  selected_ = !selected.isEmpty() && logic.playlist().isSamePath(selected, path_);
  // A missing file has its notice in front of the path; otherwise a video has its duration there
  // if one is known. In the remaining cases the path stands alone.
  QString sub = path_;
  if (missing) {
    sub = shell::trKey("文件不存在") + kSeparator + path_;
  } else if (video) {
    if (const auto duration = logic.library().durationTextForFile(path_)) sub = *duration + kSeparator + path_;
  }
  setElided(title_, logic.history().fileNameForList(path_));
  setElided(subtitle_, sub);
  // The colour name includes alpha, so a partly transparent colour keeps its transparency in the
  // style sheet.
  title_->setStyleSheet(QStringLiteral("color:%1;").arg((clickable_ ? look.text : look.dimmed).name(QColor::HexArgb)));
  subtitle_->setStyleSheet(QStringLiteral("color:%1;").arg((clickable_ ? look.muted : look.dimmed).name(QColor::HexArgb)));
  menu_->setMissing(missing);
  if (video) {
    const QString cover = logic.covers().coverPathForFile(path_).value_or(QString());
    const int tick = logic.covers().coverRefreshTickForFile(path_);
    // The tick is part of the identity so that a cover written again under the same path is
    // reloaded: with /c/a.jpg, going from tick 2 to 3 changes /c/a.jpg-2 to /c/a.jpg-3.
    cover_->show(cover, cover.isEmpty() ? QString() : cover + QLatin1Char('-') + QString::number(tick), clickable_);
  } else {
    // An image serves as its own cover; one that cannot be viewed passes an empty path and shows
    // the icon.
    cover_->show(clickable_ ? path_ : QString(), clickable_ ? path_ : QString(), clickable_);
  }
  setCursor(clickable_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
  update();
}

void FilePlayerRecordRow::paintEvent(QPaintEvent*) {
  // Other rows paint nothing and let the panel's background through.
  if (!selected_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(panelLook().selected);
  painter.drawRoundedRect(QRectF(rect()).adjusted(4, 1, -4, -1), 8, 8);
}

void FilePlayerRecordRow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Cleared at each press, or one long press would make the following clicks count as long too.
  longPressed_ = false;
  longPress_.start();
}

void FilePlayerRecordRow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Read before the timer is stopped below. A timer no longer running means that it fired, that
  // leaveEvent() stopped it, or that no press came before; none of these is a click.
  const bool wasLong = longPressed_ || !longPress_.isActive();
  longPress_.stop();
  // The row's state at release counts: a file that became unusable during the press is not opened.
  if (wasLong || !rect().contains(event->position().toPoint()) || !clickable_ || !logic_) return;
  if (mode_ == FilePlayerContentMode::video) {
    core::launch(logic_->playback().assignFileToCurrentSlot(path_), "file player row");
  } else {
    core::launch(logic_->images().selectImage(path_), "file player row");
  }
}

void FilePlayerRecordRow::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  // Starts the delay anew on each entry; the full path appears if the pointer is still on the row
  // when it ends.
  tooltip_.start();
}

void FilePlayerRecordRow::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  tooltip_.stop();
  // Leaving the row also ends a pending long press, so the file's location is not opened for a
  // pointer that has gone.
  longPress_.stop();
}

}  // namespace file_player
