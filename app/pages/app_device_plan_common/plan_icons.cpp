#include "pages/app_device_plan_common/plan_icons.h"

#include <QLabel>

#include "widgets/device_list/views/view_assets.h"

namespace pages::plans {

QLabel* planIcon(int codePoint, int pixelSize, const QColor& colour) {
  auto* icon = new QLabel(QString(QChar(static_cast<char16_t>(codePoint))));
  icon->setObjectName(QStringLiteral("planIcon"));
  icon->setFont(widgets::iconFont("DoorbellSetIcons", pixelSize));
  icon->setAlignment(Qt::AlignCenter);
  icon->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
  icon->setProperty("codePoint", codePoint);
  return icon;
}

QLabel* noPlanPicture(int width, int height) {
  auto* picture = new QLabel;
  picture->setObjectName(QStringLiteral("planListNoPlanPicture"));
  picture->setAlignment(Qt::AlignCenter);
  picture->setFixedSize(width, height);
  picture->setPixmap(widgets::assetPixmap("icons/brezal_setting_no_listplan.png")
                         .scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  return picture;
}

}  // namespace pages::plans
