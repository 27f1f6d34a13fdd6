// The Store update flow's dialogs over the process's windows: the progress dialog,
// which follows the service's progress values (message, bar, percentage, hint) and has
// no buttons, and the install confirmation. The service owns the decisions.
#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

class QWidget;

namespace services {
class StoreUpdateService;
}

namespace pages {

// Opens the progress dialog (modal; neither a click outside nor Escape closes it).
// False when there is no window to show it in. The service is told when it closes.
bool openStoreUpdateProgressDialog(services::StoreUpdateService& service, QWidget* context = nullptr);
// Closes the progress dialog opened last, when it is still open.
void closeStoreUpdateProgressDialog();

// "取消" false, "立即更新" true; a click outside does nothing; none without a window.
QCoro::Task<std::optional<bool>> askInstallStoreUpdate(QString title, QString text, QString cancel, QString confirm,
                                                      QWidget* context = nullptr);

}  // namespace pages
