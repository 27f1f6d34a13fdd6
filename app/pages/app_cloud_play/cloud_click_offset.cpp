/*
 * Turns a wished offset into one a replay can start at. The offset is clamped to the entry's span,
 * then accepted if the file is at hand, loaded far enough or seekable on the device.
 * clickOffsetNeedsCachedCopyCheck lets a caller learn beforehand whether the cached-copy fact can
 * change the result.
 */
#include "pages/app_cloud_play/cloud_click_offset.h"

#include <algorithm>

#include "model/records/cloud_video_group_model.h"
#include "model/records/message_model.h"
#include "pages/app_cloud_play/cloud_record_status.h"
#include "pages/common/replay_click_offset.h"

namespace pages::cloud_play {
namespace cloud_click_offset {

// Start 100 and end 160 give 60 whatever the duration says; equal or reversed times fall back to
// the duration.
int spanOf(const widgets::RecordFileTimeline& entry) {
  return entry.startTime < entry.endTime ? entry.endTime - entry.startTime : entry.duration;
}

std::string sourceDeviceIdOf(const widgets::RecordFileTimeline& entry) {
  if (const auto* group = std::get_if<std::shared_ptr<model::CloudVideoGroupModel>>(&entry.usrData); group && *group)
    return (*group)->deviceId;
  if (const auto* message = std::get_if<std::shared_ptr<model::MessageModel>>(&entry.usrData); message && *message)
    return (*message)->deviceId;
  return {};
}

}  // namespace cloud_click_offset

using namespace cloud_click_offset;

int clampClickOffset(const widgets::RecordFileTimeline& entry, int offset) {
  const int span = spanOf(entry);
  if (span > 0) return std::clamp(offset, 0, span);
  return std::max(offset, 0);
}

bool isLocalOrDownloadedEntry(const widgets::RecordFileTimeline& entry) {
  return entry.isDownload || sourceDeviceIdOf(entry) == kCloudLocalFileDeviceId;
}

// These tests mirror the ones resolveClickOffset makes before it reads cachedCopy, so the two must
// change together.
bool clickOffsetNeedsCachedCopyCheck(const widgets::RecordFileTimeline& entry, int offset) {
  return !entry.previewOnly && clampClickOffset(entry, offset) >= 1 && !isLocalOrDownloadedEntry(entry);
}

std::optional<int> resolveClickOffset(const widgets::RecordFileTimeline& entry, int offset, const ClickOffsetFacts& facts) {
  if (entry.previewOnly) return std::nullopt;
  const int span = spanOf(entry);
  const int clamped = clampClickOffset(entry, offset);
  if (clamped < 1) return 0;
  if (isLocalOrDownloadedEntry(entry) || facts.cachedCopy) return clamped;
  // The larger share counts: 0.2 on the entry and 0.5 from the running download are judged as 0.5.
  double share = entry.downloadProgress;
  if (facts.downloadingShare) share = std::max(share, *facts.downloadingShare);
  if (loadedShareReachesOffset(span, share, clamped)) return clamped;
  if (facts.supportTimeLine) return clamped;
  if (facts.playingThisFile) return std::nullopt;  // that moment is not loaded yet
  return 0;
}

}  // namespace pages::cloud_play
