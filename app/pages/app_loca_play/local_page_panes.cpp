#include "pages/app_loca_play/local_page_panes.h"

#include <QWidget>

namespace pages {

// Plain panes until the panel views are wired in.
QWidget* makeLocalVideoPanelView() {
  auto* pane = new QWidget;
  pane->setObjectName(QStringLiteral("localVideoPanel"));
  return pane;
}

QWidget* makeLocalDeviceListView(widgets::AppDeviceLogic&) {
  auto* pane = new QWidget;
  pane->setObjectName(QStringLiteral("localDeviceList"));
  return pane;
}

}  // namespace pages
