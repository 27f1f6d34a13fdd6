// Sharing the extension window's page on view: the creation dialog with the window's
// default title, then the main window creates the share ("createPageShare").
#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>

class QWidget;

namespace pages {
class PageShareDialogs;
}

namespace live_extension {

class LiveExtensionWindowPageState;

// "扩展窗口 <id> - <layout> - Page <page + 1>", each key translated.
QString extensionPageShareTitle(int windowId, int layoutType, int page);

// Stops at once while the page is shared already ("当前页面正在分享"), when the dialog
// is cancelled or the page (`context`) went away.
QCoro::Task<void> createExtensionPageShare(LiveExtensionWindowPageState& state, QWidget* context,
                                           pages::PageShareDialogs& dialogs, std::function<void(const QString&)> snack);

}  // namespace live_extension
