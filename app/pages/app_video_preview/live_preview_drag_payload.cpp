/*
 * Turns a drag payload into a map, compact JSON and MIME data, and back. Both directions are
 * layered: toMimeData calls toJson, which calls toMap, and fromMimeData calls fromJson, which
 * calls fromMap, so the field rules stand in fromMap and the size and syntax rules in fromJson. A
 * failure at one layer ends the reading with no payload, not with a partly filled one.
 */
#include "pages/app_video_preview/live_preview_drag_payload.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMimeData>
#include <cmath>
#include <limits>

namespace pages {

namespace live_preview_drag_payload {

// A JSON number or an integer variant that is a whole number of 0 or more within int.
std::optional<int> readChannel(const QVariant& value) {
  // The stored type is tested before converting, because QVariant would also turn a bool or the
  // text "3" into a number.
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
      bool ok = false;
      const qlonglong n = value.toLongLong(&ok);
      if (!ok || n < 0 || n > std::numeric_limits<int>::max()) return std::nullopt;
      return static_cast<int>(n);
    }
    case QMetaType::Double: {
      const double d = value.toDouble();
      // The largest int is exact in a double, so the cast below cannot overflow. 3.0 gives 3; 3.5
      // and -1.0 give none.
      if (!std::isfinite(d) || d < 0 || d > std::numeric_limits<int>::max() || std::floor(d) != d) return std::nullopt;
      return static_cast<int>(d);
    }
    default:
      return std::nullopt;
  }
}

bool exactlyTrue(const QVariantMap& map, const char* key) {
  // A missing key yields an invalid variant and counts as false; so do the number 1 and the text
  // "true", which toBool alone would accept.
  const QVariant value = map.value(QString::fromLatin1(key));
  return value.typeId() == QMetaType::Bool && value.toBool();
}

// The runner's type for drags between processes (its drag bridge): the same JSON text
// and one zero byte. Every drag of a live view carries it too, so that a live extension
// window of another process takes the drag.
constexpr const char* kCrossWindowMimeType = "application/x-corv-live-preview-drag-v1";

}  // namespace live_preview_drag_payload

QVariantMap LivePreviewDragPayload::toMap() const {
  QVariantMap map;
  map.insert(QStringLiteral("deviceId"), QString::fromStdString(deviceId));
  map.insert(QStringLiteral("label"), QString::fromStdString(label));
  if (channel) map.insert(QStringLiteral("channel"), *channel);
  map.insert(QStringLiteral("includeRemainingChannels"), includeRemainingChannels);
  map.insert(QStringLiteral("isNvr"), isNvr);
  return map;
}

std::optional<LivePreviewDragPayload> LivePreviewDragPayload::fromMap(const QVariantMap& map) {
  using namespace live_preview_drag_payload;
  const QVariant id = map.value(QStringLiteral("deviceId"));
  const QVariant label = map.value(QStringLiteral("label"));
  if (id.typeId() != QMetaType::QString || id.toString().isEmpty()) return std::nullopt;
  if (label.typeId() != QMetaType::QString) return std::nullopt;
  LivePreviewDragPayload payload;
  payload.deviceId = id.toString().toStdString();
  payload.label = label.toString().toStdString();
  // Absent and unreadable differ: without the key the payload has no channel, while a channel of
  // -1 or null refuses the whole payload.
  if (map.contains(QStringLiteral("channel"))) {
    payload.channel = readChannel(map.value(QStringLiteral("channel")));
    if (!payload.channel) return std::nullopt;
  }
  payload.includeRemainingChannels = exactlyTrue(map, "includeRemainingChannels");
  payload.isNvr = exactlyTrue(map, "isNvr");
  return payload;
}

QByteArray LivePreviewDragPayload::toJson() const {
  return QJsonDocument(QJsonObject::fromVariantMap(toMap())).toJson(QJsonDocument::Compact);
}

std::optional<LivePreviewDragPayload> LivePreviewDragPayload::fromJson(const QByteArray& json) {
  // Measured before parsing, so an oversized drop costs no parse; 4096 bytes are still read, 4097
  // are not.
  if (json.isEmpty() || json.size() > kMaxJsonBytes) return std::nullopt;
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  return fromMap(document.object().toVariantMap());
}

QMimeData* LivePreviewDragPayload::toMimeData() const {
  auto* mime = new QMimeData;
  const QByteArray json = toJson();
  mime->setData(QString::fromLatin1(kMimeType), json);
  // fromMimeData reads the other format, so this zero byte does not reach the JSON parser.
  mime->setData(QString::fromLatin1(live_preview_drag_payload::kCrossWindowMimeType), json + QByteArray(1, '\0'));
  return mime;
}

std::optional<LivePreviewDragPayload> LivePreviewDragPayload::fromMimeData(const QMimeData* mime) {
  if (mime == nullptr || !mime->hasFormat(QString::fromLatin1(kMimeType))) return std::nullopt;
  return fromJson(mime->data(QString::fromLatin1(kMimeType)));
}

}  // namespace pages
