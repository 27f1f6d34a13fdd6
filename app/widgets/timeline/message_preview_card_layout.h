// The sizes, places and texts of the message preview card and its picture dialog, and
// the reading of a preview picture. A picture comes from the cloud: its size is read
// from its header first, and one over kMaxPreviewPixels (or kMaxPreviewSide on a side)
// counts as undecodable, so a few hundred bytes never make the client decode a huge
// image.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <filesystem>
#include <optional>

namespace model {
class MessageModel;
}

namespace widgets {

inline constexpr QSize kMessagePreviewCardSize{184, 150};
inline constexpr int64_t kMaxPreviewPixels = 32LL * 1024 * 1024;
inline constexpr int kMaxPreviewSide = 16384;

// The card's top-left in window coordinates: centred on the pointer's x, above the
// pointer when there is room, else 12 below; kept 8 inside the window.
QPoint messagePreviewCardPosition(QPointF pointer, QSize window);
// The picture's shown size in the dialog for a window of that size.
QSizeF _resolveMessagePreviewDialogImageSize(std::optional<QSize> pixelSize, QSize window);
// The dialog's width for a shown picture width.
double messagePreviewDialogWidth(const QSizeF& shown);
// The picture's size from its header; none when unreadable or over the caps.
std::optional<QSize> _readMessagePreviewImagePixelSize(const std::filesystem::path& file);
// The decoded picture; a null image when unreadable or over the caps.
QImage readMessagePreviewImage(const std::filesystem::path& file);
// Downloaded bytes that decode as a picture within the caps.
bool isMessagePreviewPictureData(const QByteArray& bytes);
// "2024-03-05 07:08:09", local time.
QString _formatMessagePreviewTime(const QDateTime& time);
// "message_<device id>_<yyyyMMddHHmmss>.png|jpg" with characters no file name may
// hold replaced by "_".
QString _messagePreviewDownloadFileName(const model::MessageModel& message, const std::filesystem::path& file);

}  // namespace widgets
