// What is dragged out of the device list (a device, or an NVR channel with or without
// the channels after it) onto a cell of the video panel. It travels inside the
// application as the compact JSON text of its map form under a private MIME type; the
// drop side reads it back with the map form's rules and a size cap, since a drop may
// carry any bytes.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <string>

class QMimeData;

namespace pages {

// What a drop on a cell came to: the device plays, it could not be started, or the user
// cancelled it (a saved-position conflict).
enum class LivePreviewDropResult { success, failed, cancelled };

struct LivePreviewDragPayload {
  static constexpr const char* kMimeType = "application/x-corvane-live-preview";
  // A payload text longer than this is not read.
  static constexpr qsizetype kMaxJsonBytes = 4096;

  std::string deviceId;
  std::string label;
  std::optional<int> channel;
  bool includeRemainingChannels = false;
  bool isNvr = false;

  // "deviceId", "label", "channel" (only when set), "includeRemainingChannels", "isNvr".
  QVariantMap toMap() const;
  // None unless "deviceId" is non-empty text, "label" is text and "channel" is absent or
  // an integer of 0 or more; the two flags count only when exactly true.
  static std::optional<LivePreviewDragPayload> fromMap(const QVariantMap& map);

  QByteArray toJson() const;
  static std::optional<LivePreviewDragPayload> fromJson(const QByteArray& json);

  // A new MIME data object carrying the payload (the caller or the drag owns it).
  QMimeData* toMimeData() const;
  static std::optional<LivePreviewDragPayload> fromMimeData(const QMimeData* mime);

  bool operator==(const LivePreviewDragPayload&) const = default;
};

}  // namespace pages
