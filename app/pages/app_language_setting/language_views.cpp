/*
 * Implements the search strip and the list cell of the language page. Typed text goes into the
 * page's state, and changes of the state come back to the field, so the controller can empty the
 * search or drop the focus without holding a widget. Clicks on the clear button and on a cell go
 * to the controller through its role, looked up at that moment. A cell paints its row itself and
 * repaints when the row's tick changes.
 */
#include "pages/app_language_setting/language_views.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include "core/service_locator.h"
#include "pages/app_language_setting/app_language_setting_logic.h"
#include "pages/app_language_setting/language_model.h"
#include "pages/chrome/theme_access.h"
#include "translations/tr.h"

namespace pages {

namespace {

// Finds the controller by role type and tag. The result is a pointer that both callers test before
// use, so a click without a controller does nothing.
template <typename Role>
Role* roleOfPage() {
  return core::Locator::global().tryFind<Role>(AppLanguageSettingLogic::tag());
}

QPixmap magnifier(const QColor& colour, int size) {
  QPixmap pixmap(size * 2, size * 2);
  pixmap.setDevicePixelRatio(2);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour, 1.6));
  // The measures are shares of `size`: at 16 the ring has a radius of 5.12 around 6.72, and the
  // handle runs from 10.4 to 14.4, starting at the ring's edge.
  const double r = size * 0.32;
  painter.drawEllipse(QPointF(size * 0.42, size * 0.42), r, r);
  painter.drawLine(QPointF(size * 0.65, size * 0.65), QPointF(size * 0.9, size * 0.9));
  return pixmap;
}

}  // namespace

LanguageSearch::LanguageSearch(AppLanguageSettingState& state, QWidget* parent)
    : QWidget(parent), state_(state), field_(new QLineEdit(this)) {
  setObjectName(QStringLiteral("languageSearch"));
  const shell::AppThemeData theme = currentTheme();
  // A subclass of QWidget without a paintEvent of its own needs this attribute for its style sheet
  // background to be drawn.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#languageSearch { background: %1; border-radius: 18px; }")
                    .arg(theme.isDark() ? QStringLiteral("#333333") : QStringLiteral("#F2F3F5")));
  setFixedHeight(36);
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(12, 0, 6, 0);
  line->setSpacing(6);
  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("languageSearchIcon"));
  icon->setPixmap(magnifier(QColor(0x99, 0x99, 0x99), 16));
  line->addWidget(icon);

  field_->setObjectName(QStringLiteral("languageSearchField"));
  field_->setPlaceholderText(shell::trKey("搜索"));
  field_->setAccessibleName(shell::trKey("搜索"));
  field_->setMaxLength(AppLanguageSettingState::kMaxSearchLength);
  field_->setFrame(false);
  field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; font-size: 14px; }"));
  // When the page is built again, the field starts with the text already being searched for.
  field_->setText(state.searchController.value());
  field_->installEventFilter(this);
  line->addWidget(field_, 1);

  auto* clear = new QToolButton(this);
  clear->setObjectName(QStringLiteral("languageSearchClear"));
  clear->setText(QStringLiteral("✕"));
  clear->setToolTip(shell::trKey("清除"));
  clear->setAccessibleName(shell::trKey("清除"));
  clear->setAutoRaise(true);
  clear->setCursor(Qt::PointingHandCursor);
  clear->setStyleSheet(QStringLiteral("QToolButton { color: #B0B0B0; border: none; font-size: 13px; }"));
  line->addWidget(clear);

  // textEdited reports the user's typing but not setText, so a text put in by the listener below
  // does not come back here.
  connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
    // searchController drives the filter pass and searchValue decides which list the body shows,
    // so both have to change together.
    state_.searchController.set(text);
    state_.searchValue.set(text);
  });
  connect(clear, &QToolButton::clicked, this, [] {
    if (auto* search = roleOfPage<LanguageSearchLogic>()) search->clickButtonClearLanguages();
  });
  state.searchController.listen(field_, [field = field_](const QString& text) {
    // While the user types, the two texts are equal. Calling setText even then would move the
    // cursor to the end and drop the undo history.
    if (field->text() != text) field->setText(text);
  });
  state.searchFocused.listen(field_, [field = field_](const bool& focused) {
    // The state can take the focus away but not give it; a true value comes from the event filter,
    // when the field already has the focus.
    if (!focused && field->hasFocus()) field->clearFocus();
  });
}

bool LanguageSearch::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_) {
    if (event->type() == QEvent::FocusIn) state_.searchFocused.set(true);
    if (event->type() == QEvent::FocusOut) state_.searchFocused.set(false);
  }
  // The events are only watched: the base class's answer lets the field go on to handle them.
  return QWidget::eventFilter(watched, event);
}

// The cell shares ownership of its row, so it can go on painting after the list has been replaced,
// until it is deleted itself.
LanguageCell::LanguageCell(std::shared_ptr<LanguageModel> row, int index, bool isSearch, QWidget* parent)
    : QWidget(parent), row_(std::move(row)), index_(index), isSearch_(isSearch) {
  setObjectName(QStringLiteral("languageCell"));
  setFixedHeight(kHeight);
  setCursor(Qt::PointingHandCursor);
  // Title and subtitle are painted and not held in labels, so this name is what a screen reader
  // gets.
  setAccessibleName(title() + QLatin1Char(' ') + subTitle());
  row_->isSelected.listen(this, [this](const bool&) { update(); });
}

bool LanguageCell::isSelect() const { return row_->isSelected.value(); }
QString LanguageCell::title() const { return row_->name.value(); }
QString LanguageCell::subTitle() const { return row_->subName; }

void LanguageCell::paintEvent(QPaintEvent*) {
  const shell::AppThemeData theme = currentTheme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (hovered_) painter.fillRect(rect(), theme.isDark() ? QColor(255, 255, 255, 14) : QColor(0, 0, 0, 8));
  const int left = 20;
  const int right = width() - 20;
  QFont titleFont = font();
  titleFont.setPixelSize(15);
  titleFont.setWeight(QFont::Medium);
  painter.setFont(titleFont);
  painter.setPen(theme.isDark() ? QColor(0xEE, 0xEE, 0xEE) : QColor(0x22, 0x22, 0x22));
  // Leaves 32 pixels for the 20-pixel circle and a gap of 12: in a cell 600 wide the text ends at
  // 548 and the circle begins at 560.
  const int textWidth = right - left - 32;
  painter.drawText(QRect(left, 12, textWidth, 22), Qt::AlignLeft | Qt::AlignVCenter,
                   painter.fontMetrics().elidedText(title(), Qt::ElideRight, textWidth));
  QFont subFont = font();
  subFont.setPixelSize(12);
  painter.setFont(subFont);
  painter.setPen(QColor(0x99, 0x99, 0x99));
  painter.drawText(QRect(left, 34, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   painter.fontMetrics().elidedText(subTitle(), Qt::ElideRight, textWidth));
  if (isSelect()) {
    const QRectF circle(right - 20, (height() - 20) / 2.0, 20, 20);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colourOf(theme.primary));
    painter.drawEllipse(circle);
    QPainterPath tick;
    // Measured from the circle's corner, the tick runs from (5, 10) through (8.8, 13.8) to (15.2,
    // 6.5).
    tick.moveTo(circle.left() + 5, circle.center().y());
    tick.lineTo(circle.left() + 8.8, circle.center().y() + 3.8);
    tick.lineTo(circle.right() - 4.8, circle.top() + 6.5);
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // drawPath also fills with the current brush, which would turn the open tick into a solid
    // triangle.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
  }
  // The divider takes the cell's own lowest pixel line, so the cells can be stacked without
  // spacing.
  painter.fillRect(QRect(left, height() - 1, right - left, 1),
                   theme.isDark() ? QColor(0x44, 0x44, 0x44) : colourOf(theme.dividerColor));
}

void LanguageCell::mousePressEvent(QMouseEvent* event) {
  // Pressing another button during a left press lowers the flag, so that gesture ends without a
  // click.
  pressed_ = event->button() == Qt::LeftButton;
  event->accept();
}

void LanguageCell::mouseReleaseEvent(QMouseEvent* event) {
  // Qt sends the release to the widget that was pressed even when the pointer has left it, so the
  // place is checked: dragging off the row cancels the click.
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  event->accept();
  if (!click) return;
  // The list is drawn again on a later turn: this row outlives the call.
  if (auto* cells = roleOfPage<LanguageCellLogic>()) cells->onListClick(index_, isSearch_);
}

void LanguageCell::enterEvent(QEnterEvent*) {
  // The highlight is painted from this flag, so a change of it has to ask for a repaint.
  hovered_ = true;
  update();
}

void LanguageCell::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}

}  // namespace pages
