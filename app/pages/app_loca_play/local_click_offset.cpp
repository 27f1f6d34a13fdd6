/*
 * Checks the facts in a fixed order and the first match decides, so the fallback to 0 is reached
 * only by a listed, unreachable file that is not playing.
 */
#include "pages/app_loca_play/local_click_offset.h"

#include "pages/common/replay_click_offset.h"

namespace pages::local_play {

std::optional<int> resolveLocalClickOffset(int offset, const LocalClickOffsetFacts& facts) {
  if (!facts.listed) return offset;
  if (facts.hasTimeLine || facts.cachedCopy) return offset;
  if (loadedShareReachesOffset(facts.span, facts.downloadingShare, offset)) return offset;
  if (facts.playingThisFile) return std::nullopt;  // that moment is not loaded yet
  return 0;
}

}  // namespace pages::local_play
