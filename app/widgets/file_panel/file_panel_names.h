// The file names of the replay file panel. Names come from devices and the cloud and
// become cache, export, delete and reveal paths: an action runs only on a plain name.
#pragma once

#include <string>

namespace widgets {

// The last part of the name split at runs of "\" and "/", without a ".kq" ending (any
// case); the empty name stays empty.
std::string normalizeCacheFileName(const std::string& name);
// A normalised name that may become a path part: not empty, not "." or "..", no "/",
// "\", NUL or other control character, at most 255 bytes.
bool isPlainPanelFileName(const std::string& normalizedName);
// Where an export of `fileName` into `folder` goes: the folder without trailing
// separators, "/" and the normalised name.
std::string exportTargetPath(const std::string& folder, const std::string& fileName);

}  // namespace widgets
