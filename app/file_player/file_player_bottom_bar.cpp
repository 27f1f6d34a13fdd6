/*
 * Shows what is playing or selected, and turns pointer movement on the seek bar into seeks. The
 * bar widget reports a drag through three callbacks; the bottom bar writes them into the shared
 * state, whose listeners call refresh() to redraw the labels and the thumb. While isUserSeeking is
 * set, refresh() shows the dragged position instead of the playback position. The flag is set at
 * the press and cleared only after the seek has been awaited.
 */
#include "file_player/file_player_bottom_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QVBoxLayout>

#include "core/coro.h"
#include "file_player/file_player_app_logic.h"
#include "file_player/file_player_events.h"
#include "file_player/file_player_page_rules.h"
#include "file_player/file_player_paths.h"
#include "file_player/file_player_playlist.h"
#include "pages/chrome/theme_access.h"
#include "translations/tr.h"

namespace file_player {

// The seek bar.

FilePlayerSeekBar::FilePlayerSeekBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  setObjectName(QStringLiteral("filePlayerSeekBar"));
  setMinimumHeight(18);
}

// The track is inset by 6 px at both ends, the thumb's radius, and paintEvent() uses the same
// inset. In a 412 px bar, x = 106 is 100 of 400 px, or 0.25, which is 50 in a range of 0 to 200.
// Positions outside the track clamp to its ends.
double FilePlayerSeekBar::valueAt(const QPoint& position) const {
  const int span = std::max(width() - 12, 1);
  const double fraction = std::clamp(double(position.x() - 6) / span, 0.0, 1.0);
  return minimum() + fraction * (maximum() - minimum());
}

void FilePlayerSeekBar::mousePressEvent(QMouseEvent* event) {
  // Without this check a disabled bar, which stands for an unknown duration, or another button
  // could start a drag. Moves and releases count only after a press accepted here.
  if (!isEnabled() || event->button() != Qt::LeftButton) return;
  dragging_ = true;
  const double value = valueAt(event->position().toPoint());
  // The bar shows whole seconds, while the callback gets the unrounded value.
  setValue(seekSecondsOf(value));
  if (onDragStart) onDragStart(value);
}

void FilePlayerSeekBar::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  const double value = valueAt(event->position().toPoint());
  setValue(seekSecondsOf(value));
  if (onDrag) onDrag(value);
}

void FilePlayerSeekBar::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragging_) return;
  // Cleared before the callback, so the drag is already over when onDragEnd runs. A plain click
  // gets here too, with a start and an end but perhaps no move.
  dragging_ = false;
  const double value = valueAt(event->position().toPoint());
  setValue(seekSecondsOf(value));
  if (onDragEnd) onDragEnd(value);
}

void FilePlayerSeekBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // At least 1, so an empty range does not divide by zero.
  const double span = std::max(maximum() - minimum(), 1);
  const double fraction = double(value() - minimum()) / span;
  const QRectF track(6, height() / 2.0 - 2, width() - 12, 4);
  const QColor accent = playerAccentColor(pages::colourOf(pages::currentTheme().primary));
  // A disabled bar is a faint track with no filled part and no thumb.
  if (!isEnabled()) {
    p.fillRect(track, QColor(255, 255, 255, 40));
    return;
  }
  p.fillRect(track, QColor(255, 255, 255, 128));
  p.fillRect(QRectF(track.left(), track.top(), track.width() * fraction, track.height()), accent);
  p.setBrush(Qt::white);
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(track.left() + track.width() * fraction, track.center().y()), 6, 6);
}

// The bar.

FilePlayerBottomBar::FilePlayerBottomBar(FilePlayerAppLogic& logic, QWidget* parent) : QWidget(parent), logic_(&logic) {
  setObjectName(QStringLiteral("filePlayerBottomBar"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#filePlayerBottomBar{background:rgba(255,255,255,15);border-radius:8px;}"
                               "QLabel{color:white;}"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 6, 10, 6);
  auto* line = new QHBoxLayout;
  line->setSpacing(10);
  name_ = new QLabel(this);
  name_->setObjectName(QStringLiteral("bottomName"));
  name_->setMinimumWidth(40);
  // The name's own width is ignored, so a long file name is cut off instead of widening the bar;
  // 40 px is its minimum.
  name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  time_ = new QLabel(this);
  time_->setObjectName(QStringLiteral("bottomTime"));
  line->addWidget(name_, 1);
  line->addWidget(time_);
  column->addLayout(line);
  seek_ = new FilePlayerSeekBar(this);
  column->addWidget(seek_);
  QPointer<FilePlayerAppLogic> self = logic_;
  // Serves both the press and the moves. It changes state only, and no seek is sent until the
  // release.
  auto follow = [self](double value) {
    if (!self) return;
    self->state().isUserSeeking.set(true);
    self->state().seekingSeconds.set(seekSecondsOf(value));
  };
  seek_->onDragStart = follow;
  seek_->onDrag = follow;
  seek_->onDragEnd = [self](double value) {
    if (!self) return;
    const int seconds = seekSecondsOf(value);
    self->state().seekingSeconds.set(seconds);
    // The controller and the target are passed as parameters, which are copied into the
    // coroutine's frame; captures would die with the temporary lambda while the seek is pending.
    // The flag drops after the wait, so the thumb does not fall back to the old position
    // meanwhile.
    core::launch(
        [](QPointer<FilePlayerAppLogic> logic, int to) -> QCoro::Task<void> {
          auto pending59 = logic->events().seekToSeconds(to);
          co_await std::move(pending59);
          if (logic) logic->state().isUserSeeking.set(false);
        }(self, seconds),
        "file player seek");
  };
  FilePlayerAppState& state = logic.state();
  // Generic, because the listened values have different types; refresh() reads them all from the
  // state again.
  auto again = [this](const auto&) { refresh(); };
  state.contentMode.listen(this, again);
  state.currentPlayingFile.listen(this, again);
  state.currentProgressSeconds.listen(this, again);
  state.currentDurationSeconds.listen(this, again);
  state.isUserSeeking.listen(this, again);
  state.seekingSeconds.listen(this, again);
  state.selectedImagePath.listen(this, again);
  state.imagePlaylist.listen(this, again);
  refresh();
}

QString FilePlayerBottomBar::nameText() const { return name_->text(); }
QString FilePlayerBottomBar::timeText() const { return time_->text(); }

void FilePlayerBottomBar::refresh() {
  if (!logic_) return;
  FilePlayerAppState& state = logic_->state();
  const bool image = state.contentMode.value() == FilePlayerContentMode::image;
  seek_->setVisible(!image);
  if (image) {
    const QString& selected = state.selectedImagePath.value();
    name_->setText(selected.isEmpty() ? shell::trKey("未播放") : fileNameOf(selected));
    const auto& list = state.imagePlaylist.value();
    int position = 0;
    // Stops at the first match and counts from 1: the second of three pictures reads "2 / 3".
    // Position 0 remains when nothing matches.
    for (size_t i = 0; i < list.size() && position == 0; ++i) {
      if (logic_->playlist().isSamePath(list[i], selected)) position = int(i) + 1;
    }
    time_->setText(QStringLiteral("%1 / %2").arg(position).arg(list.size()));
    return;
  }
  const QString& playing = state.currentPlayingFile.value();
  name_->setText(playing.isEmpty() ? shell::trKey("未播放") : fileNameOf(playing));
  // The time text is not limited to the duration, but the thumb is: 130 s shown of 120 s puts it
  // at 120.
  const int shown = state.isUserSeeking.value() ? state.seekingSeconds.value() : state.currentProgressSeconds.value();
  const int duration = state.currentDurationSeconds.value();
  time_->setText(FilePlayerEvents::formatProgressText(shown) + QStringLiteral(" / ") +
                 FilePlayerEvents::formatProgressText(duration));
  // Setting the range and value from the state is not a user action, so the slider's own signals
  // are held back meanwhile.
  const QSignalBlocker quiet(seek_);
  // Without a duration the range is 0 to 1, so it is never empty, and the bar is disabled.
  seek_->setRange(0, duration > 0 ? duration : 1);
  seek_->setValue(std::clamp(shown, 0, duration > 0 ? duration : 1));
  seek_->setEnabled(duration > 0);
}

}  // namespace file_player
