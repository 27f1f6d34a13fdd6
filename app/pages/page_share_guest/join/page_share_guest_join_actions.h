// The joins the join workspace starts: a public share from the list and an invite code.
// Each asks for the password first when the share needs one (a cancelled prompt starts
// nothing and says nothing) and, when the join ends in anything but acceptance while
// the page is still shown, shows that answer's message. `anchor` is the widget that
// started it: once it is gone nothing more is done.
#pragma once

#include <QCoroTask>
#include <QString>

#include "page_share/page_share_lan_records.h"

class QWidget;

namespace services {
class PageShareGuestService;
}

namespace pages {

class PageShareGuestPageContext;

QCoro::Task<void> joinPageSharePublicSummary(services::PageShareGuestService& service, PageShareGuestPageContext& page,
                                             QWidget* anchor, page_share::PageSharePublicSummary summary);
// `code` as the field holds it; it is trimmed first. An invite that does not decode is
// "分享码无效" and nothing is sent.
QCoro::Task<void> joinPageShareInviteCode(services::PageShareGuestService& service, PageShareGuestPageContext& page,
                                          QWidget* anchor, QString code);

}  // namespace pages
