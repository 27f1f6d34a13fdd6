/*
 * Shows whether LAN discovery is on and scanning, and lets the user switch it or ask for a new
 * scan. Clicks start coroutines on the service and do not touch the display themselves; the
 * display follows the service's two state values, whose listeners call refreshView(). The one
 * result handled here is a failed switch, which applyDiscoverySwitch() reports on the page.
 */
#include "pages/page_share_guest/join/page_share_guest_discovery_control.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSizePolicy>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/coro.h"
#include "pages/page_share_guest/page_share_guest_elided_label.h"
#include "pages/page_share_guest/page_share_guest_icons.h"
#include "pages/page_share_guest/page_share_guest_labels.h"
#include "pages/page_share_guest/page_share_guest_look.h"
#include "pages/page_share_guest/page_share_guest_page_context.h"
#include "services/page_share_guest/page_share_guest_service.h"
#include "translations/tr.h"
#include "widgets/controls/switch_button.h"

namespace pages {
namespace {

// The control can be destroyed while the service is still working, so it is held through a
// QPointer, which becomes null then. The anchor is tested before the page, so a vanished control
// means the page is not asked anything and no message appears.
QCoro::Task<void> applyDiscoverySwitch(services::PageShareGuestService& service, PageShareGuestPageContext& page,
                                       QPointer<QWidget> anchor, bool enabled) {
  auto setting = service.setDiscoveryEnabled(enabled);
  const core::Result<> result = co_await std::move(setting);
  if (!result.ok() && anchor && page.isShown()) page.showMessage(shell::trKey("无法启动局域网发现"));
}

}  // namespace

PageShareGuestDiscoveryControl::PageShareGuestDiscoveryControl(services::PageShareGuestService& service,
                                                               PageShareGuestPageContext& page, QWidget* parent)
    : QWidget(parent),
      service_(service),
      page_(page),
      radar_(new QLabel),
      status_(new PageShareGuestElidedLabel),
      refresh_(new QToolButton),
      switch_(nullptr) {
  setObjectName(QStringLiteral("pageShareDiscoveryControl"));
  const PageShareGuestLook look = PageShareGuestLook::current();
  // Made in the body because its colour comes from the look read just above; the initialiser list
  // leaves it null until then.
  switch_ = new widgets::SwitchButton(look.accent);
  switch_->setObjectName(QStringLiteral("discoverySwitch"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 10, 10, 10);
  row->setSpacing(12);
  row->addWidget(radar_);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* title = new QLabel(shell::trKey("发现局域网公开分享"));
  title->setTextFormat(Qt::PlainText);
  title->setStyleSheet(pageShareGuestTextStyle(15, look.text, true));
  texts->addWidget(title);
  status_->setObjectName(QStringLiteral("discoveryStatus"));
  status_->setStyleSheet(pageShareGuestTextStyle(12, look.muted));
  texts->addWidget(status_);
  row->addLayout(texts, 1);
  refresh_->setObjectName(QStringLiteral("discoveryRefresh"));
  refresh_->setToolTip(shell::trKey("刷新"));
  refresh_->setAutoRaise(true);
  refresh_->setIconSize({20, 20});
  refresh_->setIcon(pageShareGuestIcon(PageShareGuestIcon::refresh, look.text));
  // refreshView() hides this button while discovery is off. Keeping its space stops the text
  // column from widening and the status line from being elided differently on each switch.
  QSizePolicy keepPlace = refresh_->sizePolicy();
  keepPlace.setRetainSizeWhenHidden(true);
  refresh_->setSizePolicy(keepPlace);
  row->addWidget(refresh_);
  row->addWidget(switch_);
  // A QWidget subclass does not paint a style sheet background without this attribute. The
  // selector names this object, so the child labels do not take on the card colour and rounding.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("QWidget#pageShareDiscoveryControl { background: %1; border-radius: 10px; }")
                    .arg(look.card.name()));

  connect(refresh_, &QToolButton::clicked, this,
          [this] { core::launch(service_.refreshPublicShares(), "刷新公开分享"); });
  connect(switch_, &widgets::SwitchButton::switchRequested, this, [this](bool on) { toggleDiscovery(on); });
  auto& state = service_.state();
  state.discoveryEnabled.listen(this, [this](const bool&) { refreshView(); });
  state.discovering.listen(this, [this](const bool&) { refreshView(); });
  // Shows the values the service holds already, so the control is right before the first change
  // arrives.
  refreshView();
}

// Defined here because the conversion to QLabel needs the full label type, which the header only
// declares.
QLabel* PageShareGuestDiscoveryControl::statusLine() const { return status_; }

// Recomputes everything from both flags, so it can run after either one changes and in any order.
// With discovery on and a scan running, the radar has the accent colour and the refresh button is
// visible but disabled; with discovery off, the radar is muted and the button hidden.
void PageShareGuestDiscoveryControl::refreshView() {
  const auto& state = service_.state();
  const bool enabled = state.discoveryEnabled.value();
  const bool discovering = state.discovering.value();
  const PageShareGuestLook look = PageShareGuestLook::current();
  radar_->setPixmap(pageShareGuestPixmap(PageShareGuestIcon::radar, enabled ? look.accent : look.muted, 26));
  const QString text = shell::trKey(pageShareDiscoveryStatusKey(enabled, discovering));
  status_->setFullText(text);
  refresh_->setVisible(enabled);
  refresh_->setEnabled(!discovering);
  switch_->setChecked(enabled);
}

// The coroutine runs on its own after this returns. `this` turns into the QPointer that guards its
// message.
void PageShareGuestDiscoveryControl::toggleDiscovery(bool enabled) {
  core::launch(applyDiscoverySwitch(service_, page_, this, enabled), "局域网发现开关");
}

}  // namespace pages
