/*
 * Draws a mode card as a column with the title row first and later texts and widgets below it in
 * the order they are added. The selection mark lies outside the layout and is placed on each
 * resize. Selection is fixed at construction, so showing another choice takes a new card. Clicks
 * are handled on release, and only while the card's own enabled flag is set.
 */
#include "pages/app_device_working_mode/mode_card.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "pages/chrome/theme_access.h"
#include "widgets/device_list/views/device_mode_selection_mark.h"

namespace pages {
namespace {

constexpr int kMarkWidth = 23;
constexpr int kMarkHeight = 21;

}  // namespace

ModeCard::ModeCard(const QString& objectName, const QString& title, bool selected, std::function<void()> onClick,
                   QWidget* parent)
    : QFrame(parent), selected_(selected), onClick_(std::move(onClick)), column_(new QVBoxLayout(this)),
      titleRow_(new QHBoxLayout) {
  // Must be set before restyle, which builds its selector from this name. The name limits the
  // border to the card; a bare QFrame rule would also frame the labels, since QLabel is a QFrame.
  setObjectName(objectName);
  setAttribute(Qt::WA_StyledBackground);
  column_->setContentsMargins(15, 15, 15, 15);
  column_->setSpacing(6);
  auto* heading = new QLabel(title);
  heading->setObjectName(QStringLiteral("modeCardTitle"));
  heading->setStyleSheet(QStringLiteral("font-size: 15pt; background: transparent; border: none;"));
  // The stretch of 1 gives the title all spare width, which pushes title actions to the right
  // edge.
  titleRow_->addWidget(heading, 1);
  column_->addLayout(titleRow_);
  if (selected_) {
    mark_ = new widgets::DeviceModeSelectionMark(this);
    mark_->setObjectName(QStringLiteral("modeSelectionMark"));
    mark_->setFixedSize(kMarkWidth, kMarkHeight);
  }
  if (onClick_) setCursor(Qt::PointingHandCursor);
  restyle();
}

// An invalid colour, the default, leaves the colour rule out, so the label keeps its inherited
// text colour. The returned label belongs to the card; callers use the pointer to name it or
// change its text format.
QLabel* ModeCard::addText(const QString& text, const QColor& colour) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  label->setStyleSheet(QStringLiteral("font-size: 12pt; background: transparent; border: none;%1")
                           .arg(colour.isValid() ? QStringLiteral(" color: %1;").arg(colour.name()) : QString()));
  column_->addWidget(label);
  return label;
}

void ModeCard::addWidget(QWidget* widget) { column_->addWidget(widget); }

void ModeCard::addTitleAction(QWidget* widget) { titleRow_->addWidget(widget); }

void ModeCard::setCardEnabled(bool enabled) {
  enabled_ = enabled;
  if (!enabled) {
    // The effect fades the card with all its children, and the card takes ownership of it. The
    // widget itself is not disabled in Qt's sense: the flag stops only the card's own click.
    auto* faded = new QGraphicsOpacityEffect(this);
    faded->setOpacity(0.5);
    setGraphicsEffect(faded);
    setCursor(Qt::ArrowCursor);
  }
  restyle();
}

void ModeCard::restyle() {
  const shell::AppThemeData theme = currentTheme();
  const QColor border = selected_ ? colourOf(theme.primary) : colourOf(theme.dividerColor);
  setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 2px solid %3; border-radius: 6px; }")
                    .arg(objectName(), colourOf(theme.cardColor).name(QColor::HexArgb), border.name(QColor::HexArgb)));
}

void ModeCard::mouseReleaseEvent(QMouseEvent* event) {
  QFrame::mouseReleaseEvent(event);
  // A press that is dragged off the card and released outside does nothing.
  if (event->button() != Qt::LeftButton || !enabled_ || !onClick_ || !rect().contains(event->pos())) return;
  onClick_();
}

void ModeCard::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  if (mark_) {
    // In a card 300 wide the mark starts at x = 300 - 23 - 2 = 275, just inside the 2-pixel
    // border. Raising it keeps it above labels added after it, which would otherwise be stacked on
    // top.
    mark_->move(width() - kMarkWidth - 2, 2);
    mark_->raise();
  }
}

// Has no parent until the caller puts it into a layout.
QFrame* workingModeDivider(int leftInset) {
  auto* line = new QFrame;
  line->setFixedHeight(1);
  line->setContentsMargins(leftInset, 0, 0, 0);
  line->setStyleSheet(QStringLiteral("background: %1; margin-left: %2px;")
                          .arg(colourOf(currentTheme().dividerColor).name(QColor::HexArgb))
                          .arg(leftInset));
  return line;
}

}  // namespace pages
