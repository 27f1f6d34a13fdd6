// Where the live page keeps a device's last live picture: "live_<id>.jpg" for a device,
// "live_<NVR id>_<n>.jpg" for channel n of an NVR, in the entry's cover folder. The one
// path builder of the covers: writers and readers take their paths from here, so a
// device id that is no plain file name (empty, a separator, "." or "..") never reaches
// the file system.
#pragma once

#include <QString>
#include <optional>
#include <string>

namespace model {
class DeviceDesktop;
}

namespace pages {

// True when `id` can stand in a file name: not empty, not "." or "..", and without a
// path separator, NUL or other control character.
bool isCoverPathComponent(const std::string& id);

// The file name; none for an unusable id or a negative channel other than -1.
std::optional<QString> liveCoverFileName(const std::string& deviceId, int channel = -1);

// The path in `folder`, joined with QDir; the bare name when the folder is empty.
std::optional<QString> liveCoverPath(const std::string& folder, const std::string& deviceId, int channel = -1);

// The cover of an entry (channel -1: the device itself) in its `coverDirLive`.
std::optional<QString> liveCoverFileOf(const model::DeviceDesktop& entry, int channel = -1);

}  // namespace pages
