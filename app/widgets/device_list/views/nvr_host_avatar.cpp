/*
 * Paints one of two packaged pictures, chosen from a flag of the device model at each paint. A
 * change of the flag just requests a repaint, so no picture has to be stored or refreshed.
 */
#include "widgets/device_list/views/nvr_host_avatar.h"

#include <QPainter>

#include "model/view_model/device_model.h"
#include "widgets/device_list/views/view_assets.h"

namespace widgets {

NvrHostAvatar::NvrHostAvatar(std::shared_ptr<model::DeviceModel> model, int size, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  setFixedSize(size, size);
  model_->isNvrSupportUiBase.listen(this, [this](const bool&) { update(); });
}

std::string NvrHostAvatar::picture() const {
  return model_->isNvrSupportUiBase.value() ? "icons/nvr_base_avatar.png" : "icons/nvr_avatar.png";
}

void NvrHostAvatar::paintEvent(QPaintEvent*) {
  const QPixmap pixmap = assetPixmap(picture());
  // A picture that failed to load leaves the square blank.
  if (pixmap.isNull()) return;
  QSize fitted = pixmap.size();
  // The picture is scaled to fit and then centred: one of 80 by 40 in a 40 pixel square becomes 40
  // by 20, drawn 10 pixels from the top.
  fitted.scale(size(), Qt::KeepAspectRatio);
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted), pixmap);
}

}  // namespace widgets
