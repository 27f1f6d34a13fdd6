/*
 * Keeps the full text apart from the shown one and cuts it again after each resize.
 */
#include "pages/page_share_guest/page_share_guest_elided_label.h"

#include <QFontMetrics>

namespace pages {

PageShareGuestElidedLabel::PageShareGuestElidedLabel(const QString& text, QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  setFullText(text);
}

void PageShareGuestElidedLabel::setFullText(const QString& text) {
  full_ = text;
  elide();
}

// A minimum width of 0 lets a layout shrink the label below its text.
QSize PageShareGuestElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void PageShareGuestElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  elide();
}

// Always starts from full_, so a wider label regains the characters cut earlier.
void PageShareGuestElidedLabel::elide() {
  const QString shown = fontMetrics().elidedText(full_, Qt::ElideRight, std::max(0, contentsRect().width()));
  setText(shown);
  setToolTip(shown == full_ ? QString() : full_);
}

}  // namespace pages
