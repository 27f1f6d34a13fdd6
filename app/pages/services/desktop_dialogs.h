// The dialogs of the desktop services, drawn as the shared dialogs are (layers of the
// main window, widgets/message_dialog): the close question of the main window, a
// server notice, and the desktop-shortcut question. The services own the decisions;
// these show the question and give back the answer. Every caller's text (a notice's
// title and content come from servers) is shown as plain text.
#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

#include "services/policy/client_notice.h"
#include "services/tray/tray_window_service.h"

class QWidget;

namespace pages {

// "关闭主窗口": "取消" (or a click outside), "退出应用", "最小化到托盘", with "记住我的选择".
QCoro::Task<services::CloseActionQuestion> askMainWindowCloseAction(QWidget* context = nullptr);

// The notice's title, its content scrollable (at most 420 wide), the secondary button
// (a dismissible notice with that text) and the primary one, which closes the dialog
// first when `primaryCloses` and then runs `onPrimary`. A click outside closes a
// dismissible notice. False when there is no window to show it in.
QCoro::Task<bool> showServerNoticeDialog(services::ClientServerNotice notice, bool primaryCloses,
                                         std::function<QCoro::Task<void>()> onPrimary, QWidget* context = nullptr);

// The shortcut question: "稍后" false, "创建" true; a click outside does nothing.
QCoro::Task<std::optional<bool>> askCreateDesktopShortcut(QString title, QString text, QWidget* context = nullptr);

// A question with a text button answering false and a raised one answering true; a
// click outside does nothing; none without a window.
QCoro::Task<std::optional<bool>> askTwoButtonQuestion(QString title, QString text, QString noText, QString yesText,
                                                    QWidget* context = nullptr);

}  // namespace pages
