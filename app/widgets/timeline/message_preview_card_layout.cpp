/*
 * Computes where the preview card goes and how large the dialog shows a picture, builds the time
 * text and the download name, and reads pictures under size caps. The file reader and the check on
 * downloaded bytes share one capped decode, so the same limits hold for both. Nothing is kept
 * between calls.
 */
#include "widgets/timeline/message_preview_card_layout.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>

#include "model/records/message_model.h"

namespace widgets {

namespace {
constexpr int kEdge = 8;

// Within lower … upper, the lower end when the range is empty.
int clampedFrom(int value, int lower, int upper) { return std::max(lower, std::min(value, upper)); }

bool withinCaps(const QSize& size) {
  return size.width() > 0 && size.height() > 0 && size.width() <= kMaxPreviewSide &&
         size.height() <= kMaxPreviewSide && int64_t(size.width()) * size.height() <= kMaxPreviewPixels;
}
}  // namespace

// In a 1000 by 800 window a pointer at (500, 300) gives (408, 142). With the pointer at y = 100
// the place above would be -58, so the card's top goes to 112 instead.
QPoint messagePreviewCardPosition(QPointF pointer, QSize window) {
  const int w = kMessagePreviewCardSize.width();
  const int h = kMessagePreviewCardSize.height();
  const int x = clampedFrom(static_cast<int>(pointer.x()) - w / 2, kEdge, window.width() - w - kEdge);
  const int above = static_cast<int>(pointer.y()) - h - kEdge;
  const int y = above >= kEdge ? above : static_cast<int>(pointer.y()) + 12;
  return {x, clampedFrom(y, kEdge, window.height() - h - kEdge)};
}

QSizeF _resolveMessagePreviewDialogImageSize(std::optional<QSize> pixelSize, QSize window) {
  const double maxW = std::max(320.0, std::min(760.0, window.width() - 96.0));
  const double maxH = std::max(220.0, std::min(520.0, window.height() - 156.0));
  if (!pixelSize || pixelSize->width() <= 0 || pixelSize->height() <= 0) {
    return {std::min(maxW, 560.0), std::min(maxH, 315.0)};
  }
  const double w = pixelSize->width();
  const double h = pixelSize->height();
  // The 1.0 stops enlargement here; a picture left narrower than 320 is then scaled up as far as
  // the height allows. In a box of 760 by 520, 1920 by 1080 becomes 760 by 427.5, and 160 by 120
  // becomes 320 by 240.
  const double s = std::min({maxW / w, maxH / h, 1.0});
  double dw = w * s;
  double dh = h * s;
  if (dw < 320) {
    const double u = std::min(320 / dw, maxH / dh);
    dw *= u;
    dh *= u;
  }
  if (dh > maxH) {
    dh = maxH;
    dw = maxH * w / h;
    if (dw > maxW) {
      dw = maxW;
      dh = maxW * h / w;
    }
  }
  return {dw, dh};
}

double messagePreviewDialogWidth(const QSizeF& shown) { return std::max(shown.width(), 340.0); }

std::optional<QSize> _readMessagePreviewImagePixelSize(const std::filesystem::path& file) {
  QImageReader reader(QString::fromStdString(file.string()));
  const QSize size = reader.size();
  if (!size.isValid() || !withinCaps(size)) return std::nullopt;
  return size;
}

namespace {
QImage readCapped(QImageReader& reader) {
  // Asked before any decoding. A picture whose size cannot be read is refused too, since an
  // invalid size fails the caps.
  if (!withinCaps(reader.size())) return {};
  // Qt takes this limit in megabytes; at 4 bytes a pixel the cap comes to 128.
  reader.setAllocationLimit(static_cast<int>(kMaxPreviewPixels * 4 / (1024 * 1024)));
  QImage image = reader.read();
  // The decoded size is checked again, so the result does not rest on the header alone.
  if (image.isNull() || !withinCaps(image.size())) return {};
  return image;
}
}  // namespace

QImage readMessagePreviewImage(const std::filesystem::path& file) {
  QImageReader reader(QString::fromStdString(file.string()));
  return readCapped(reader);
}

bool isMessagePreviewPictureData(const QByteArray& bytes) {
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  if (!buffer.open(QIODevice::ReadOnly)) return false;
  QImageReader reader(&buffer);
  return !readCapped(reader).isNull();
}

QString _formatMessagePreviewTime(const QDateTime& time) {
  const QDateTime local = time.toLocalTime();
  return QStringLiteral("%1-%2").arg(local.date().year()).arg(local.toString(QStringLiteral("MM-dd HH:mm:ss")));
}

QString _messagePreviewDownloadFileName(const model::MessageModel& message, const std::filesystem::path& file) {
  const QDateTime local = message.dateTime.toLocalTime();
  const QString stamp = QString::number(local.date().year()) + local.toString(QStringLiteral("MMddHHmmss"));
  const bool png = QString::fromStdString(file.string()).toLower().endsWith(QStringLiteral(".png"));
  QString name = QStringLiteral("message_") + QString::fromStdString(message.deviceId) + QStringLiteral("_") + stamp +
                 (png ? QStringLiteral(".png") : QStringLiteral(".jpg"));
  // Runs over the finished name, mainly for the device id: "AB:12" becomes "AB_12".
  for (QChar& c : name) {
    if (QStringLiteral("\\/:*?\"<>|").contains(c)) c = QLatin1Char('_');
  }
  return name;
}

}  // namespace widgets
