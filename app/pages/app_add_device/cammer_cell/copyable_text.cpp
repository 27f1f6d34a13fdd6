#include "pages/app_add_device/cammer_cell/copyable_text.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QToolTip>

#include "core/coro.h"
#include "core/overlay_messages.h"
#include "pages/app_video_preview/views/right/row_text.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages::app_add_device {
namespace copyable_text {
namespace {

using namespace std::chrono_literals;
constexpr int kCopyTextSize = 13;
constexpr video_grid::MarqueeWidget::Timing kCopyTiming{3000ms, 800ms, 800ms};

}  // namespace
}  // namespace copyable_text

using namespace copyable_text;

CopyableText::CopyableText(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* label = rowLabel(text, kCopyTextSize, widgets::colourOf(widgets::currentTheme().onSurface));
  label->setAlignment(Qt::AlignCenter);
  label->setTextFormat(Qt::PlainText);
  layout->addWidget(scrolling(label, kCopyTiming));
}

void CopyableText::enterEvent(QEnterEvent*) {
  tooltip_.cancel();
  tooltip_ = core::Clock::instance().singleShot(kTooltipDelay, this, [this] {
    QToolTip::showText(QCursor::pos(), shell::trKey("长按复制"), this);
  });
}

void CopyableText::leaveEvent(QEvent*) {
  tooltip_.cancel();
  long_press_.cancel();
  QToolTip::hideText();
}

void CopyableText::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  long_press_.cancel();
  long_press_ = core::Clock::instance().singleShot(kLongPress, this, [this] { copy(); });
}

void CopyableText::mouseReleaseEvent(QMouseEvent*) { long_press_.cancel(); }

void CopyableText::copy() {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text_);
  core::launch(core::Toast::toast(this, shell::trKey("复制成功")), "add device copy");
}

}  // namespace pages::app_add_device
