// The share management dialog: every share of the signed-in user with its state, its
// connected receiver, its waiting receivers and its device-audio requests, and the
// buttons that edit, locate, show the code of, restore, stop and clear shares and
// answer the requests. It keeps no share data: it reads the session service and is
// rebuilt at every change of the share list or of the coordinator's spotlight. Opened
// only through PageShareManagementDialogCoordinator.
#pragma once

#include <QCoroTask>

class QWidget;

namespace widgets {

class MessageDialog;
class PageShareManagementDialogCoordinator;

inline constexpr int kManagementContentWidth = 720;
inline constexpr int kManagementContentHeight = 480;

// Null when there is no window to show it in.
MessageDialog* makePageShareManagementDialog(QWidget* context, PageShareManagementDialogCoordinator& coordinator);
// Completes when it has closed.
QCoro::Task<void> runPageShareManagementDialog(MessageDialog* dialog, QWidget* context);

}  // namespace widgets
