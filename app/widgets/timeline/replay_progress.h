// Where the progress mark of a playing recording stands on its day timeline. The
// native player reports progress as a bare integer whose meaning differs between
// sources and devices (milliseconds or seconds; from the file start, from the seek
// point, from midnight, or since the epoch): every reading is tried, those inside the
// playing file kept, and one chosen by a fixed preference or by closeness to the
// mark's present place, so that the mark does not jump.
#pragma once

#include <cstdint>
#include <optional>

#include "widgets/timeline/record_file_timeline.h"

namespace widgets {

struct ReplayProgressPreference {
  bool preferAbsoluteTimestamp = false;      // readings as a time of day first
  bool preferSeekRelativeTimestamp = false;  // readings from the seek point first; wins over the other
};

// One reading of the value: a second of the day, and its preference (0 first).
struct _ReplayProgressCandidate {
  int value = 0;
  int priority = 0;
};

// The second of the day (0..86400) to draw the mark at. current: where the mark stands
// now; raw: the player's value; seekOffset: seconds from the file start to where
// playback was started. Epoch milliseconds are read as local time.
int normalizeReplayTimelineProgress(const RecordFileTimeline& file, std::optional<int> current, int64_t raw,
                                    int seekOffset, ReplayProgressPreference preference = {});

}  // namespace widgets
