// The rule both replay tabs use to tell whether a file that is being downloaded has
// already loaded far enough to start at an offset.
#pragma once

namespace pages {

// Whether `share` (0..1, clamped) of a file of `span` seconds reaches `offset` in whole
// seconds. A span below 1 stands for the offset itself, so only a whole file reaches it
// then. An offset below 1 never counts as reached.
bool loadedShareReachesOffset(int span, double share, int offset);

}  // namespace pages
