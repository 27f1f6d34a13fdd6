#include "widgets/message_dialog/snack_messages.h"

#include "core/navigator.h"
#include "core/overlay_messages.h"
#include "core/page_view.h"

namespace widgets {

void showGetSnackBar(const QString& message, bool showOverlay) {
  if (showOverlay) {
    (void)core::Snack::showWithOverlay(message);  // false: another message shows, this one is dropped
  } else {
    (void)core::Snack::show(message);
  }
}

void showAppSnackBar(QWidget* page, const QString& message, std::chrono::milliseconds duration) {
  if (!page) {
    showGetSnackBar(message, true);
    return;
  }
  // The page the widget belongs to holds the message: a page view, or the page a
  // navigator shows; the widget itself when it is in neither.
  QWidget* host = page;
  for (QWidget* w = page; w != nullptr; w = w->parentWidget()) {
    if (qobject_cast<core::PageView*>(w) || qobject_cast<core::Navigator*>(w->parentWidget())) {
      host = w;
      break;
    }
  }
  core::showPageSnack(host, message, duration);
}

}  // namespace widgets
