#include "pages/app_cloud_play/cloud_video_panel/cloud_video_panel.h"

namespace pages {

CloudVideoPanel::CloudVideoPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("cloudVideoPanel"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

}  // namespace pages
