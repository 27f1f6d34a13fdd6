// Where a device-recording replay can start inside a recording the user clicked (or the
// agent asked for) at some offset: a card recording without a time line that is neither
// cached nor loaded that far is only reachable from its beginning, or not at all when
// it already plays.
#pragma once

#include <optional>

namespace pages::local_play {

// What is known of the recording beyond the requested offset.
struct LocalClickOffsetFacts {
  bool listed = false;           // the day's record list holds a file of that name
  bool hasTimeLine = false;      // that file carries its time line index
  bool cachedCopy = false;       // a cached copy exists on this computer
  double downloadingShare = 0;   // the device downloads this very file: its progress
  int span = 0;                  // end - start of the file's timeline entry when positive, else 0
  bool playingThisFile = false;  // the file plays for the device now
};

// The offset to start at, or none when the clicked part of the file now playing is
// not loaded yet. The offset is never clamped: a file the list does not hold, one with
// a time line and a cached one start where asked.
std::optional<int> resolveLocalClickOffset(int offset, const LocalClickOffsetFacts& facts);

}  // namespace pages::local_play
