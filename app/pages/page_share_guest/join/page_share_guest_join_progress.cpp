/*
 * Shows a running join with a spinner, a text and a cancel button. The service's join state and
 * last error code together select a text key, and that key alone decides whether the row is seen.
 * Cancelling just asks the service, and the row changes when the state does.
 */
#include "pages/page_share_guest/join/page_share_guest_join_progress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "core/coro.h"
#include "pages/page_share_guest/page_share_guest_labels.h"
#include "pages/page_share_guest/page_share_guest_look.h"
#include "pages/page_share_guest/page_share_guest_spinner.h"
#include "services/page_share_guest/page_share_guest_service.h"
#include "translations/tr.h"

namespace pages {

PageShareGuestJoinProgress::PageShareGuestJoinProgress(services::PageShareGuestService& service, QWidget* parent)
    : QWidget(parent),
      service_(service),
      row_(new QWidget),
      spinner_(nullptr),
      text_(new QLabel),
      cancel_(new QPushButton(shell::trKey("取消"))) {
  setObjectName(QStringLiteral("pageShareJoinProgress"));
  const PageShareGuestLook look = PageShareGuestLook::current();
  spinner_ = new PageShareGuestSpinner(look.accent, 18);
  // The outer layout has no margins, so with row_ hidden this widget asks for no height of its own
  // while remaining in its parent's layout.
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(row_);
  auto* row = new QHBoxLayout(row_);
  row->setContentsMargins(4, 0, 0, 0);
  row->setSpacing(10);
  row->addWidget(spinner_);
  text_->setObjectName(QStringLiteral("joinProgressText"));
  text_->setTextFormat(Qt::PlainText);
  text_->setStyleSheet(pageShareGuestTextStyle(13, look.text));
  row->addWidget(text_, 1);
  cancel_->setObjectName(QStringLiteral("joinCancel"));
  cancel_->setCursor(Qt::PointingHandCursor);
  cancel_->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none; "
                                        "font-size: 13px; padding: 4px 12px; }")
                             .arg(look.accent.name()));
  row->addWidget(cancel_);
  connect(cancel_, &QPushButton::clicked, this, [this] { core::launch(service_.cancelPendingJoin(), "取消加入分享"); });
  auto& state = service_.state();
  state.joinState.listen(this, [this](const services::PageShareGuestJoinState&) { refreshView(); });
  // The text key depends on the error code as well as the join state, so a change in either must
  // refresh the row.
  state.lastErrorCode.listen(this, [this](const std::optional<std::string>&) { refreshView(); });
  refreshView();
}

// A null key means there is nothing to report: the row is hidden, the spinner stopped and the text
// cleared. Everything is derived anew from the current values, so running it twice when both
// values change does no harm.
void PageShareGuestJoinProgress::refreshView() {
  const auto& state = service_.state();
  const char* key = pageShareJoinProgressKey(state.joinState.value(), state.lastErrorCode.value());
  row_->setVisible(key != nullptr);
  spinner_->setSpinning(key != nullptr);
  text_->setText(key ? shell::trKey(key) : QString());
}

}  // namespace pages
