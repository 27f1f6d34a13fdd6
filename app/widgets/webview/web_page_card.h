// The content of a dialog that shows one web page: a title and a close cross, a divider,
// and the page in AppWebview filling the rest; the whole keeps the height it was given
// whatever its width (the web view has no height of its own to offer). The parts are
// named from `name`: <name>Content, <name>Title, <name>Close, <name>View.
#pragma once

#include <QColor>
#include <QString>

#include "widgets/webview/app_webview.h"

class QLabel;
class QToolButton;

namespace widgets {

struct WebPageCardLook {
  QColor title;
  QColor divider;
};

struct WebPageCard {
  QWidget* content = nullptr;
  QLabel* title = nullptr;
  QToolButton* close = nullptr;  // the caller connects it and names it for the reader
  AppWebview* view = nullptr;
};

WebPageCard makeWebPageCard(const QString& name, int height, const QString& url, WebviewTrust trust,
                            const WebPageCardLook& look);

}  // namespace widgets
