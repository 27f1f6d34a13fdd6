// The two local caches of downloaded recordings as the native player lays them out:
// <cache folder>/<device or channel id>/<day text>/<file>, device recordings named
// day text + hhmmss + "_" + a number + ".mp4.kq", cloud recordings the same with ".kq".
// The scan of a device's cached days and the look-up of one cached file, without
// following links. Ids and names come from devices and the cloud: they become path
// parts only when they are plain names. Also the record-presence code a device's day
// lists give.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace widgets {

class AppDeviceState;

namespace record_cache {

// Not empty, not "." or "..", no "/", "\" or NUL, at most 255 bytes (the player's rule).
bool isPlainName(std::string_view name);
// A file name that makes its day folder count in the cache of the kind.
bool isCachedRecordingName(std::string_view name, bool cloud);

// The names of the day folders (eight digits) of `id` under `cacheDir` that hold at
// least one cached recording of the kind, in listing order. None when the device folder
// does not exist; an error when a folder cannot be listed.
core::Result<std::optional<std::vector<std::string>>> cachedDays(const QString& cacheDir, const std::string& id,
                                                                 bool cloud);

// The last component of a name or path, split at runs of "/" and "\".
std::string lastComponent(const std::string& path);
// The name without a trailing ".kq" (any case).
std::string withoutKq(const std::string& name);
// The cached file of `file` (a plain name, with or without ".kq") in the day folder
// of its first eight characters: its full path, none when there is none, an error when
// the day folder cannot be listed.
core::Result<std::optional<QString>> findCachedFile(const QString& cacheDir, const std::string& id,
                                                    const std::string& file);

// 2 when the id's card or NVR days are not empty, else 3 when its cached days are not
// empty, else none.
std::optional<int> presenceFromDays(const AppDeviceState& state, const std::string& id);

}  // namespace record_cache
}  // namespace widgets
