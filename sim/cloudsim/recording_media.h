// Cloud recording files that cloudsim makes itself (fixture `recordings` entries with
// `make`): MP4 files encoded with FFmpeg's libx264, one solid-colour pattern per video
// stream so that a test can tell the tracks apart, optionally one stream that
// interleaves two lenses (two encodes with identical settings, frames alternated) and
// AAC sound; or a legacy ".kq" recording of the same patterns, as a camera uploads it.
// Each distinct `make` is encoded once per process.
#pragma once

#include <cstdint>
#include <string>

#include "routes.h"

namespace cloudsim {

// The file's bytes for a `make` object (docs/cloudsim.md); false and `error` when it
// is malformed or FFmpeg failed.
bool madeRecording(const Json& make, std::string* bytes, std::string* error);
// Makes every `make` recording of the fixture once, in the background, so that the first
// GET of one is served as a real service serves a stored file (a GET meanwhile waits
// for the one being made).
void prepareMadeRecordings(const Json& recordings);

}  // namespace cloudsim
