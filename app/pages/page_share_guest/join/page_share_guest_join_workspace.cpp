/*
 * Assembles the join tab as one scrolling, centred column: guide, automatic-login notice,
 * discovery control, invite entry, progress row and the tabs of shares. The parts do not call each
 * other; they are given the same service, and those that prompt or show messages also get the page
 * context. What one part starts therefore reaches the others through the service's state.
 */
#include "pages/page_share_guest/join/page_share_guest_join_workspace.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "pages/page_share_guest/history/page_share_guest_usage_guide.h"
#include "pages/page_share_guest/join/page_share_guest_discovery_control.h"
#include "pages/page_share_guest/join/page_share_guest_invite_row.h"
#include "pages/page_share_guest/join/page_share_guest_join_progress.h"
#include "pages/page_share_guest/join/page_share_guest_shares_tabs.h"
#include "pages/page_share_guest/page_share_guest_elided_label.h"
#include "pages/page_share_guest/page_share_guest_icons.h"
#include "pages/page_share_guest/page_share_guest_look.h"
#include "services/page_share_guest/page_share_guest_service.h"
#include "translations/tr.h"

namespace pages {
namespace {

// In a low window the tabs keep this height and the whole column scrolls, instead of the list
// being squeezed away.
constexpr int kSharesMinimumHeight = 220;

// "使用分享码加入" and, beside it on one line, what invites are for.
QWidget* inviteHeader() {
  const PageShareGuestLook look = PageShareGuestLook::current();
  auto* header = new QWidget;
  header->setObjectName(QStringLiteral("inviteHeader"));
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(2, 4, 0, 0);
  row->setSpacing(8);
  auto* key = new QLabel;
  key->setPixmap(pageShareGuestPixmap(PageShareGuestIcon::key, look.accent, 20));
  row->addWidget(key);
  auto* title = new QLabel(shell::trKey("使用分享码加入"));
  title->setTextFormat(Qt::PlainText);
  title->setStyleSheet(pageShareGuestTextStyle(15, look.text, true));
  row->addWidget(title);
  auto* hint = new PageShareGuestElidedLabel(shell::trKey("适用于非公开分享或发送端直接提供的分享码"));
  hint->setStyleSheet(pageShareGuestTextStyle(12, look.muted));
  // The hint takes the width left beside the title and is the part that gets shortened when the
  // row is narrow.
  row->addWidget(hint, 1);
  return header;
}

}  // namespace

// The text is fixed and just its visibility changes, following the service's suppression flag.
// While hidden it takes no room in the column.
PageShareGuestAutoLoginNotice::PageShareGuestAutoLoginNotice(services::PageShareGuestService& service, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("autoLoginNotice"));
  const PageShareGuestLook look = PageShareGuestLook::current();
  setAttribute(Qt::WA_StyledBackground);
  // The tint is written with its alpha; plain name() would drop that and give an opaque colour.
  setStyleSheet(QStringLiteral("QWidget#autoLoginNotice { background: %1; border-radius: 8px; }")
                    .arg(look.tint.name(QColor::HexArgb)));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 8, 12, 8);
  row->setSpacing(8);
  auto* icon = new QLabel;
  icon->setPixmap(pageShareGuestPixmap(PageShareGuestIcon::info, look.accent, 18));
  row->addWidget(icon, 0, Qt::AlignTop);
  auto* text = new QLabel(shell::trKey(
      "已开启账号自动登录，分享自动连接暂不启用。已保存的自动连接设置会保留，关闭账号自动登录后可恢复使用。"));
  text->setTextFormat(Qt::PlainText);
  text->setWordWrap(true);
  text->setStyleSheet(pageShareGuestTextStyle(12, look.text));
  row->addWidget(text, 1);
  auto& suppressed = service.state().autoConnectSuppressedByAutoLogin;
  suppressed.listen(this, [this](const bool& on) { setVisible(on); });
  setVisible(suppressed.value());
}

// The four member widgets are created without a parent and become children of the column when they
// are added to its layout, which then owns them through the widget tree.
PageShareGuestJoinWorkspace::PageShareGuestJoinWorkspace(services::PageShareGuestService& service,
                                                         PageShareGuestPageContext& page, QWidget* parent)
    : QWidget(parent),
      discovery_(new PageShareGuestDiscoveryControl(service, page)),
      invite_(new PageShareGuestInviteRow(service, page)),
      progress_(new PageShareGuestJoinProgress(service)),
      tabs_(new PageShareGuestSharesTabs(service, page)) {
  setObjectName(QStringLiteral("pageShareJoinWorkspace"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("joinWorkspaceScroll"));
  // Makes the content follow the viewport's width, which is needed as the horizontal scroll bar is
  // off.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The second rule targets the widget two levels below the scroll area, here `area` inside the
  // viewport, so the page's own background shows through.
  scroll->setStyleSheet(
      QStringLiteral("QScrollArea { background: transparent; } QScrollArea > QWidget > QWidget { "
                     "background: transparent; }"));
  outer->addWidget(scroll);
  auto* area = new QWidget;
  auto* centring = new QHBoxLayout(area);
  centring->setContentsMargins(20, 16, 20, 16);
  auto* column = new QWidget;
  column->setObjectName(QStringLiteral("joinColumn"));
  column->setMaximumWidth(kMaxWidth);
  // The stretches of 1, 100 and 1 give the column nearly the whole width: of 1020 pixels about
  // 1000, if kMaxWidth allows it. Once the column reaches that maximum, the remainder is shared
  // equally by the two sides, which centres it.
  centring->addStretch(1);
  centring->addWidget(column, 100);
  centring->addStretch(1);
  column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  auto* rows = new QVBoxLayout(column);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(12);
  rows->addWidget(new PageShareGuestUsageGuide);
  rows->addWidget(new PageShareGuestAutoLoginNotice(service));
  rows->addWidget(discovery_);
  rows->addWidget(inviteHeader());
  rows->addWidget(invite_);
  rows->addWidget(progress_);
  tabs_->setMinimumHeight(kSharesMinimumHeight);
  // The one row with a stretch factor, so spare height goes to the list of shares and the rows
  // above keep their natural height.
  rows->addWidget(tabs_, 1);
  // Handed over last because QScrollArea expects the widget's layout to be in place by then. The
  // scroll area owns it from here on.
  scroll->setWidget(area);
}

}  // namespace pages
