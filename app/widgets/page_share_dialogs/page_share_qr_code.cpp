#include "widgets/page_share_dialogs/page_share_qr_code.h"

#include <qrencode.h>

#include <QPainter>
#include <memory>

namespace widgets {

QrMatrix encodeQrMatrix(const QByteArray& bytes) {
  // The 8-bit encoder reads a NUL-terminated text.
  const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_L), &QRcode_free);
  QrMatrix matrix;
  if (!code) return matrix;
  matrix.version = code->version;
  matrix.width = code->width;
  matrix.dark.resize(static_cast<size_t>(code->width) * static_cast<size_t>(code->width));
  for (size_t i = 0; i < matrix.dark.size(); ++i) matrix.dark[i] = (code->data[i] & 1) != 0;
  return matrix;
}

QImage drawQrCode(const QrMatrix& matrix, int side) {
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(Qt::white);
  if (matrix.isNull()) return image;
  const int span = matrix.width + 2 * kQrQuietModules;
  // One pixel per module with the quiet zone around it.
  QImage modules(span, span, QImage::Format_RGB32);
  modules.fill(Qt::white);
  for (int y = 0; y < matrix.width; ++y) {
    for (int x = 0; x < matrix.width; ++x) {
      if (matrix.dark[static_cast<size_t>(y) * static_cast<size_t>(matrix.width) + static_cast<size_t>(x)])
        modules.setPixel(x + kQrQuietModules, y + kQrQuietModules, qRgb(0, 0, 0));
    }
  }
  // Whole pixels per module where two or more fit; a larger code is spread over the
  // square with sharp edges (modules of one or two pixels), which a reader still takes.
  const int module = side / span;
  const int drawn = module >= 2 ? module * span : side;
  const QImage scaled = modules.scaled(drawn, drawn, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  QPainter painter(&image);
  painter.drawImage(QPoint((side - drawn) / 2, (side - drawn) / 2), scaled);
  return image;
}

QrCodeView::QrCodeView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("inviteQr"));
  setFixedSize(kInviteQrSide, kInviteQrSide);
}

void QrCodeView::setText(const QString& text) {
  matrix_ = encodeQrMatrix(text.toUtf8());
  setProperty("qrVersion", matrix_.version);
  update();
}

void QrCodeView::paintEvent(QPaintEvent*) {
  // Drawn at the device's pixels, so that every module is whole.
  const qreal ratio = devicePixelRatioF();
  QImage image = drawQrCode(matrix_, static_cast<int>(kInviteQrSide * ratio));
  image.setDevicePixelRatio(ratio);
  QPainter painter(this);
  painter.drawImage(QPointF(0, 0), image);
}

}  // namespace widgets
