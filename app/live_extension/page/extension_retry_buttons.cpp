/*
 * Keeps a set of push buttons in step with the cells that are reconnecting. Changes of state and
 * resizes of the surface all lead to one rebuild, which first works out the wanted boxes by local
 * index, then deletes the buttons no longer wanted, then creates or moves the rest. A button that
 * stays wanted is kept, not replaced.
 */
#include "live_extension/page/extension_retry_buttons.h"

#include <QEvent>

#include "live_extension/page/live_extension_window_page_state.h"
#include "translations/tr.h"

namespace live_extension {
namespace {

constexpr QSize kButton{72, 26};
constexpr int kBottomGap = 10;

}  // namespace

ExtensionRetryButtons::ExtensionRetryButtons(LiveExtensionWindowPageState& state, QWidget* surface)
    : QObject(surface), state_(state), surface_(surface) {
  // Takes the new value as a generic argument and ignores it, so one lambda serves listeners of
  // different value types; the rebuild reads the state afresh.
  const auto again = [this](const auto&) { rebuild(); };
  state_.reconnectingCells.listen(this, again);
  state_.layoutType.listen(this, again);
  state_.currentPage.listen(this, again);
  state_.showSubWidgets.listen(this, again);
  surface_->installEventFilter(this);
  rebuild();
}

std::map<int, QPushButton*> ExtensionRetryButtons::buttons() const {
  std::map<int, QPushButton*> shown;
  // An entry whose button was destroyed elsewhere has become null and is left out.
  for (const auto& [local, button] : buttons_)
    if (button) shown[local] = button.data();
  return shown;
}

bool ExtensionRetryButtons::eventFilter(QObject* watched, QEvent* event) {
  // The event is only observed: it goes on to the base class, so the surface still handles its own
  // resize.
  if (watched == surface_ && event->type() == QEvent::Resize) rebuild();
  return QObject::eventFilter(watched, event);
}

void ExtensionRetryButtons::rebuild() {
  std::map<int, QRect> wanted;
  if (state_.showSubWidgets.value() && !state_.reconnectingCells.value().empty()) {
    const QSizeF size(surface_->size());
    const auto rects = LiveExtensionWindowPageState::layoutCellRects(state_.layoutType.value());
    for (size_t k = 0; k < rects.size(); ++k) {
      const int local = state_.localIndexOfPageIndex(int(k));
      // `k` is a position on the page while the reconnecting set holds local indexes, hence the
      // mapping; a negative result means no local cell there.
      if (local < 0 || !state_.reconnectingCells.value().contains(local)) continue;
      // The layout's rectangles are fractions of the surface: x 0.5 and width 0.25 on a surface
      // 800 wide give 400 and 200.
      const QRectF cell(rects[k].x() * size.width(), rects[k].y() * size.height(), rects[k].width() * size.width(),
                        rects[k].height() * size.height());
      // A cell too small for the button beside its status shows the status alone.
      if (cell.width() < kButton.width() + 8 || cell.height() < 3 * kButton.height()) continue;
      // Centred at the cell's foot: a 200 × 150 cell at the origin puts the button at x 100 - 36 =
      // 64 and y 150 - 10 - 26 = 114.
      wanted[local] = QRect(QPoint(int(cell.center().x()) - kButton.width() / 2,
                                   int(cell.bottom()) - kBottomGap - kButton.height()),
                            kButton);
    }
  }
  for (auto it = buttons_.begin(); it != buttons_.end();) {
    if (!it->second || !wanted.contains(it->first)) {
      // Deleting a null pointer does nothing, so entries already emptied take this path too; erase
      // returns the next entry, so this branch must not advance again.
      delete it->second.data();
      it = buttons_.erase(it);
    } else {
      ++it;
    }
  }
  for (const auto& [local, box] : wanted) {
    // Indexing adds a null entry for a new cell, which the test below then fills.
    auto& button = buttons_[local];
    if (!button) {
      button = new QPushButton(shell::trKey("重试"), surface_);
      button->setObjectName("extensionReconnectRetry");
      button->setCursor(Qt::PointingHandCursor);
      // White on the dimmed cell, as the waiting cell's ring and texts.
      button->setStyleSheet(QStringLiteral(
          "QPushButton { color: white; background: rgba(255, 255, 255, 36); border: 1px solid rgba(255, 255, 255, 150);"
          " border-radius: 4px; padding: 2px 10px; }"
          "QPushButton:hover { background: rgba(255, 255, 255, 72); }"));
      connect(button, &QPushButton::clicked, this, [this, local] { state_.retryReconnect(local); });
      button->show();
    }
    button->setGeometry(box);
    button->raise();
  }
}

}  // namespace live_extension
