// The invite-code dialogs: a share's invite code as a QR code and as selectable text,
// "复制分享码" (copies it and closes) and, where the share's service is at hand, the
// rotation of the code. The live page opens them after creating a private share, the
// management dialog from its QR-code button and after an edit or a restore, an
// extension window with the code of its reply (no rotation).
#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "page_share/page_share_models.h"

class QWidget;

namespace page_share {
class PageShareSessionService;
}

namespace widgets {

inline constexpr int kInviteCodeTextMaxHeight = 104;

// Gives the new code, none when the rotation was refused.
using InviteCodeRotation = std::function<QCoro::Task<std::optional<std::string>>()>;

// The share's code from `service` (the process's when not given) with its rotation;
// without a code (the share is not active, or unknown) the snack message "当前分享不可用"
// instead. Completes when the dialog has closed.
QCoro::Task<void> showPageShareInviteCodeDialog(QWidget* context, page_share::PageShareSession session,
                                                page_share::PageShareSessionService* service = nullptr);

// Shows `code`; the rotation button only with `onRotate`. A rotation answered after
// the dialog closed changes nothing.
QCoro::Task<void> showPageShareInviteCodeValueDialog(QWidget* context, QString code, QString title,
                                                     InviteCodeRotation onRotate = {});

}  // namespace widgets
