#include "pages/app_cloud_play/cloud_device_list/cloud_device_list.h"

namespace pages {

CloudDeviceList::CloudDeviceList(widgets::AppDeviceLogic& deviceLogic, QWidget* parent)
    : QWidget(parent), deviceLogic_(deviceLogic) {
  setObjectName(QStringLiteral("cloudDeviceList"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

}  // namespace pages
