#include "widgets/message_dialog/message_dialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/navigator.h"

namespace widgets {

core::Navigator* navigatorOf(QWidget* context) {
  for (QWidget* w = context; w != nullptr; w = w->parentWidget()) {
    if (auto* navigator = qobject_cast<core::Navigator*>(w)) return navigator;
  }
  return core::Navigator::root();
}

QWidget* dialogHostOf(QWidget* context) {
  // Asked from inside a modal dialog: over that dialog, since the window beneath it
  // takes no input while it is open.
  if (auto* modal = context ? qobject_cast<QDialog*>(context->window()) : nullptr; modal && modal->isModal())
    return modal;
  if (auto* navigator = navigatorOf(context)) return navigator->window();
  if (context) return context->window();
  return QApplication::activeWindow();
}

MessageDialog::MessageDialog(QWidget* host, Outside outside, Placement placement)
    : QDialog(host), outside_(outside), placement_(placement), card_(new QWidget(this)),
      openingWidth_(host ? host->width() : 0) {
  // A layer inside the host window, not a window of its own.
  setWindowFlags(Qt::Widget);
  setAttribute(Qt::WA_NoSystemBackground);
  card_->setObjectName(QStringLiteral("dialogCard"));
  card_->setAttribute(Qt::WA_StyledBackground);
  if (host) host->installEventFilter(this);
  place();
  setFocusPolicy(Qt::StrongFocus);
}

void MessageDialog::place() {
  if (!parentWidget()) return;
  const QRect area = parentWidget()->rect();
  setGeometry(area);  // also keeps QDialog from moving it when shown
  placeCard(area);
}

void MessageDialog::showEvent(QShowEvent* event) {
  // Over everything in the window once, as it opens. Never again on a relayout or a
  // resize: a dialog opened over this one (a name dialog over a list's dialog) stays on
  // top however this one's content changes beneath it.
  raise();
  QDialog::showEvent(event);
}

void MessageDialog::setContent(QWidget* content, const QColor& background, int radius) {
  content_ = content;
  card_->setStyleSheet(QStringLiteral("#dialogCard { background: %1; border-radius: %2px; }")
                           .arg(background.name(QColor::HexArgb))
                           .arg(radius));
  auto* scroll = scroll_ = new QScrollArea(card_);
  scroll->setObjectName(QStringLiteral("dialogScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  scroll->setWidget(content);
  // A content that grows or shrinks after opening (a log, a list) takes the card along.
  content->installEventFilter(this);
  auto* layout = new QVBoxLayout(card_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll);
  place();
}

int MessageDialog::cardWidth(const QRect&) const { return content_ ? content_->sizeHint().width() : 0; }

void MessageDialog::placeCard(const QRect& area) {
  if (!content_) return;
  constexpr int kMargin = 24;  // kept free above and below a centred card
  const int width = std::min(cardWidth(area), area.width());
  const int forWidth = content_->heightForWidth(width);
  const int wanted = forWidth > 0 ? forWidth : content_->sizeHint().height();
  const int room = placement_ == Placement::bottom ? area.height() : std::max(0, area.height() - 2 * kMargin);
  const int height = std::min(wanted, room);
  // A scroll bar shown once (while the texts were still being laid out) narrows the
  // content, whose wrapped lines then no longer fit the height measured for the whole
  // width, and so stays, hiding the buttons below the card's edge: only a content taller
  // than the room scrolls.
  if (scroll_) scroll_->setVerticalScrollBarPolicy(wanted <= room ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  card_->setGeometry((area.width() - width) / 2,
                     placement_ == Placement::bottom ? area.height() - height : (area.height() - height) / 2, width,
                     height);
}

void MessageDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kBarrier);
}

void MessageDialog::mousePressEvent(QMouseEvent* event) { event->accept(); }

void MessageDialog::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (outside_ != Outside::closes || card_->geometry().contains(event->position().toPoint())) return;
  closedOutside_ = true;
  reject();
}

void MessageDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    if (outside_ == Outside::closes) {
      closedOutside_ = true;
      reject();
    }
    return;
  }
  QDialog::keyPressEvent(event);
}

bool MessageDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  if (watched == content_ && event->type() == QEvent::LayoutRequest) place();
  return QDialog::eventFilter(watched, event);
}

QCoro::Task<std::optional<bool>> askBool(AnswerDialog<bool>* dialog, QWidget* context) {
  const bool closesOutside = dialog->outside() == MessageDialog::Outside::closes;
  auto asking = askDialog(dialog, context);
  const std::optional<bool> answer = co_await std::move(asking);
  if (answer) co_return answer;
  if (closesOutside) co_return std::nullopt;
  co_return false;
}

}  // namespace widgets
