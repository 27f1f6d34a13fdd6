// The record types of card and NVR recordings on the device-recording tab: their names,
// colours and glyphs (one table), the type a cached copy's name code stands for, and the
// record-type filter of the day timelines (an empty visible set shows every type).
#pragma once

#include <QString>
#include <QtGui/qrgb.h>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pages/common/record_glyphs.h"
#include "widgets/timeline/record_file_timeline.h"

namespace pages::local_play {

using Timeline = std::vector<widgets::RecordFileTimeline>;

// A recording made from the live page ("直播录制"): names ending in "_000.mp4".
inline constexpr int kLiveRecordingType = 21;

// The translated name of a record type ("未知" outside 0..21).
QString localReplayRecordTypeName(int type);
// The colour of a record type (0xFF00E196 outside 0..21).
QRgb localRecordTypeColor(int type);
// The glyph of a record type (the video camera outside 0..21).
RecordGlyph localRecordTypeGlyph(int type);
// The record type of a cached copy's three-digit code ("100" 0, "000" 21, "010".."028"
// 1..19, anything else 0).
int recordAlarmFromLocalCacheCode(std::string_view code);

// The entries whose type is visible (all with an empty set).
Timeline filterLocalReplayTimelineFiles(const Timeline& entries, const std::set<int>& visible);
// The types of every entry that is not picture-only, over all devices.
std::set<int> actualRecordTypes(const std::map<std::string, Timeline>& allTimelines);
// The actual types, or 0..4 when nothing is loaded; ascending.
std::vector<int> availableRecordTypes(const std::set<int>& actual);
// The visible set after a load: chosen types that no longer occur are dropped, and when
// none is left every type that occurs is shown. An empty set (all) stays empty.
std::set<int> syncVisibleWithActual(std::set<int> visible, const std::set<int>& actual);
// The visible set after a legend tap on a type: an empty set starts as every available
// type; the type flips; an emptied set shows every available type again.
std::set<int> toggledRecordType(std::set<int> visible, const std::vector<int>& available, int type);
bool isRecordTypeVisible(const std::set<int>& visible, int type);

}  // namespace pages::local_play
