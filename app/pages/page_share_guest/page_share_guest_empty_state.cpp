/*
 * Shows an icon and a text, and on each resize place() decides from the height whether there is
 * room for both. The original text is kept in text_, since the label may hold a cut version.
 */
#include "pages/page_share_guest/page_share_guest_empty_state.h"

#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>

#include "pages/page_share_guest/page_share_guest_look.h"

namespace pages {

PageShareGuestEmptyState::PageShareGuestEmptyState(const QPixmap& icon, const QString& text, QWidget* parent)
    : QWidget(parent), text_(text), icon_(new QLabel), label_(new QLabel) {
  setObjectName(QStringLiteral("pageShareGuestEmptyState"));
  const PageShareGuestLook look = PageShareGuestLook::current();
  icon_->setPixmap(icon);
  icon_->setAlignment(Qt::AlignCenter);
  label_->setTextFormat(Qt::PlainText);
  label_->setAlignment(Qt::AlignCenter);
  label_->setStyleSheet(pageShareGuestTextStyle(13, look.muted));
  label_->setObjectName(QStringLiteral("emptyStateText"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addStretch(1);
  column->addWidget(icon_);
  column->addWidget(label_);
  column->addStretch(1);
  setMinimumHeight(0);
  place();
}

void PageShareGuestEmptyState::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

// At 71 high the icon is hidden and the text is cut to the width, with the whole of it as tooltip;
// at 72 the icon is back and the text wraps. Word wrap is off in the compact form to keep one
// line.
void PageShareGuestEmptyState::place() {
  compact_ = height() < kCompactBelow;
  icon_->setVisible(!compact_);
  label_->setWordWrap(!compact_);
  label_->setText(compact_ ? QFontMetrics(label_->font()).elidedText(text_, Qt::ElideRight, std::max(0, width()))
                           : text_);
  label_->setToolTip(compact_ ? text_ : QString());
}

}  // namespace pages
