// The share creation dialog: asks how a live page is to be shared and answers the
// options; it creates nothing itself. Create mode (no initial options) is the live
// page's and the extension windows' "share this page"; edit mode (the options of a
// share) is the management dialog's edit. The fields are checked only when the
// confirm button is pressed; the password is answered exactly as typed, and in edit
// mode of a share that already has one an empty field keeps it (no password answered).
#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

#include "page_share/page_share_models.h"

class QWidget;

namespace widgets {

// Completes with the options when "创建分享" / "保存配置" closed the dialog, none when it
// was cancelled or closed any other way (also when there is no window to show it in).
QCoro::Task<std::optional<page_share::PageShareCreateOptions>> showPageShareCreateDialog(
    QWidget* context, QString defaultTitle, std::optional<page_share::PageShareCreateOptions> initialOptions = {});

}  // namespace widgets
