// Where a replay can start inside a timeline entry the user (or the agent) asked for at
// some offset: a moment of a cloud recording that is neither cached nor loaded yet is
// not reachable, so the file starts from its beginning, or not at all when it already
// plays.
#pragma once

#include <optional>

#include "widgets/timeline/record_file_timeline.h"

namespace pages::cloud_play {

// What is known of the entry beyond itself.
struct ClickOffsetFacts {
  bool cachedCopy = false;                  // a cached copy of the file exists
  std::optional<double> downloadingShare;   // the device is downloading this file: its progress
  bool supportTimeLine = false;             // the device seeks inside remote files
  bool playingThisFile = false;             // the file plays for the device now
};

// The offset clamped to the entry's span (end - start when positive, else the
// duration); with no positive span, a negative offset gives 0.
int clampClickOffset(const widgets::RecordFileTimeline& entry, int offset);
// The entry is a local cloud file or already downloaded.
bool isLocalOrDownloadedEntry(const widgets::RecordFileTimeline& entry);
// Whether a cached copy can decide anything (the rules before it did not answer).
bool clickOffsetNeedsCachedCopyCheck(const widgets::RecordFileTimeline& entry, int offset);
// The offset to start at, or none: a preview-only entry, or a moment of the file now
// playing that is not loaded yet.
std::optional<int> resolveClickOffset(const widgets::RecordFileTimeline& entry, int offset, const ClickOffsetFacts& facts);

}  // namespace pages::cloud_play
