/*
 * Runs a join from the password prompt to the answer, either for a listed public share or for an
 * invite code. Both coroutines hold the starting widget through a QPointer and test it after the
 * prompt, before the service is called, and again in reportJoin() once the service has answered.
 * An invite code is decoded first, to reject a bad one and to learn whether a password is needed.
 */
#include "pages/page_share_guest/join/page_share_guest_join_actions.h"

#include <QPointer>
#include <QWidget>

#include "page_share/page_share_invite_code.h"
#include "pages/page_share_guest/page_share_guest_page_context.h"
#include "services/page_share_guest/page_share_guest_service.h"
#include "translations/tr.h"

namespace pages {
namespace {

using page_share::PageShareJoinResult;
using page_share::PageShareJoinStatus;

// The anchor is tested first, so the page is not used once the starting widget is gone. An
// accepted join shows no message here.
void reportJoin(PageShareGuestPageContext& page, const QPointer<QWidget>& anchor, const PageShareJoinResult& result) {
  if (!anchor || !page.isShown() || result.status == PageShareJoinStatus::accepted) return;
  page.showMessage(page.joinStatusLabel(result.status));
}

}  // namespace

QCoro::Task<void> joinPageSharePublicSummary(services::PageShareGuestService& service, PageShareGuestPageContext& page,
                                             QWidget* anchor, page_share::PageSharePublicSummary summary) {
  QPointer<QWidget> guard(anchor);
  std::optional<std::string> password;
  // Without this step the password stays empty as an optional, which differs from a typed empty
  // string: that one is passed on as a password.
  if (summary.requiresPassword) {
    auto asking = page.requestPassword();
    const std::optional<QString> typed = co_await std::move(asking);
    if (!guard || !typed) co_return;
    password = typed->toStdString();
  }
  // The summary is moved away here, so its requiresPassword flag has to be read before this point.
  auto joining = service.joinPublicShare(std::move(summary), std::move(password));
  const PageShareJoinResult result = co_await std::move(joining);
  reportJoin(page, guard, result);
}

QCoro::Task<void> joinPageShareInviteCode(services::PageShareGuestService& service, PageShareGuestPageContext& page,
                                          QWidget* anchor, QString code) {
  QPointer<QWidget> guard(anchor);
  const std::string trimmed = code.trimmed().toStdString();
  const std::optional<page_share::PageShareInvitePayload> payload =
      page_share::PageShareInviteCodec::tryDecode(trimmed);
  if (!payload) {
    // Nothing has been awaited yet, so the starting widget needs no check here.
    page.showMessage(shell::trKey("分享码无效"));
    co_return;
  }
  std::optional<std::string> password;
  if (payload->requiresPassword) {
    auto asking = page.requestPassword();
    const std::optional<QString> typed = co_await std::move(asking);
    if (!guard || !typed) co_return;
    password = typed->toStdString();
  }
  // The service receives the trimmed text itself; the decoded payload serves just the checks
  // above.
  auto joining = service.joinByInviteCode(trimmed, std::move(password));
  const PageShareJoinResult result = co_await std::move(joining);
  reportJoin(page, guard, result);
}

}  // namespace pages
