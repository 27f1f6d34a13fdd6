// The pictures of the NVR's camera list, drawn here: the round placeholder of a
// channel without a cover (also standing in for a cover that cannot be loaded), the
// base station with its camera for the add dialog, the status marks of a row, and the
// distance picture of the help sheet (the base station, the camera and "1-3m" between
// them).
#pragma once

#include <QColor>
#include <QPixmap>
#include <optional>
#include <string>

namespace pages::nvr_channel_pictures {

// A channel's round picture: its cover file, else the placeholder.
QPixmap channelPicture(const std::optional<std::string>& coverFile, int side, bool dark);
QPixmap cameraPlaceholder(int side, bool dark);
QPixmap relayConnected(const QColor& primary, bool dark);  // 115 x 50
QPixmap succeedMark(int side);
QPixmap warningMark(int side);
QPixmap closeMark(int side, const QColor& colour);
QPixmap plusMark(int side, bool dark);
QPixmap distancePicture(int width, const QColor& primary, bool dark);

}  // namespace pages::nvr_channel_pictures
