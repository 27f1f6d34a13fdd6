// Pictures that cloudsim makes itself (fixture `files` entries with `picture`): a JPEG
// or PNG of a solid-colour pattern (the recordings' eight colours) with a lighter band
// across its middle, encoded with FFmpeg once per distinct entry and process.
#pragma once

#include <string>

#include "routes.h"

namespace cloudsim {

// The picture's bytes and content type for a `picture` object (docs/cloudsim.md);
// false and `error` when it is malformed or FFmpeg failed.
bool madePicture(const Json& picture, std::string* bytes, std::string* contentType, std::string* error);

}  // namespace cloudsim
