/*
 * Turns record type numbers into names, colours and glyphs, decodes the three-character type code
 * of cached copies, and computes which types are offered and shown. The functions keep no state:
 * callers pass in the visible set and store the one returned. Throughout, an empty visible set
 * means that no filter is active.
 */
#include "pages/app_loca_play/local_record_types.h"

#include <algorithm>
#include <array>

#include "translations/tr.h"

namespace pages::local_play {
namespace {

// One row of the table below, where the row's position is the record type. Inserting or reordering
// rows would therefore change the meaning of every later type.
struct RecordType {
  const char* name;     // translation key
  const char* prefix;   // put before the translated name, untranslated
  QRgb color;
  RecordGlyph glyph;
};

// By record type 0..21.
constexpr std::array<RecordType, 22> kRecordTypes = {{
    {"普通录像", "", 0xFF2195F3, RecordGlyph::videoCamera},
    {"运动侦测", "", 0xFFFF877C, RecordGlyph::motionPhoto},
    {"人形侦测", "", 0xFF9B5DE5, RecordGlyph::person},
    {"火灾报警", "", 0xFFE53935, RecordGlyph::fire},
    {"烟雾报警", "", 0xFF607D8B, RecordGlyph::warning},
    {"区域入侵", "", 0xFFFF9F43, RecordGlyph::frameCorners},
    {"人员逗留", "", 0xFFFF9F43, RecordGlyph::clock},
    {"车辆违停", "", 0xFFFF7043, RecordGlyph::parking},
    {"越界监测", "", 0xFFFF7043, RecordGlyph::opposedArrows},
    {"离岗监测", "", 0xFFFF7043, RecordGlyph::briefcase},
    {"车辆逆行", "", 0xFFFF7043, RecordGlyph::car},
    {"包裹识别", "", 0xFF795548, RecordGlyph::parcel},
    {"电动车监测", "", 0xFF795548, RecordGlyph::electricBike},
    {"AOV录像", "", 0xFF3DA5D9, RecordGlyph::infinity},
    {"缩时录像", "24H", 0xFF5C6BC0, RecordGlyph::timeLapse},
    {"缩时报警录像", "24H", 0xFFEC407A, RecordGlyph::alertBell},
    {"噪音侦测", "", 0xFF26A69A, RecordGlyph::equaliser},
    {"哭声", "", 0xFF26A69A, RecordGlyph::child},
    {"温度异常", "", 0xFF26A69A, RecordGlyph::thermometer},
    {"宠物识别", "", 0xFF26A69A, RecordGlyph::paw},
    {"哭声侦测", "", 0xFF26A69A, RecordGlyph::child},
    {"直播录制", "", 0xFF00BFA5, RecordGlyph::recordDot},
}};
constexpr QRgb kUnknownColor = 0xFF00E196;
// The types the legend offers before anything is loaded.
constexpr std::array<int, 5> kDefaultTypes = {0, 1, 2, 3, 4};

// Null for a negative type or one past 21; the three lookups below each supply their own fallback
// for it.
const RecordType* recordTypeOf(int type) {
  return type >= 0 && type < static_cast<int>(kRecordTypes.size()) ? &kRecordTypes[static_cast<size_t>(type)] : nullptr;
}

}  // namespace

// Type 14, for example, gives "24H" followed by the translated name.
QString localReplayRecordTypeName(int type) {
  const RecordType* known = recordTypeOf(type);
  if (known == nullptr) return shell::trKey("未知");
  return QString::fromUtf8(known->prefix) + shell::trKey(known->name);
}

QRgb localRecordTypeColor(int type) {
  const RecordType* known = recordTypeOf(type);
  return known == nullptr ? kUnknownColor : known->color;
}

RecordGlyph localRecordTypeGlyph(int type) {
  const RecordType* known = recordTypeOf(type);
  return known == nullptr ? RecordGlyph::videoCamera : known->glyph;
}

int recordAlarmFromLocalCacheCode(std::string_view code) {
  if (code == "100") return 0;
  if (code == "000") return kLiveRecordingType;
  // The digit test is needed because the range is compared as text: "01x" lies between "010" and
  // "028" and would otherwise reach the arithmetic.
  const bool digits = code.size() == 3 && std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (digits && code >= "010" && code <= "028") {
    // Shifts the code to the type number: "010" gives 10 - 9 = 1 and "028" gives 28 - 9 = 19.
    // Codes outside the range, such as "029", end as type 0.
    return (code[1] - '0') * 10 + (code[2] - '0') - 9;
  }
  return 0;
}

Timeline filterLocalReplayTimelineFiles(const Timeline& entries, const std::set<int>& visible) {
  if (visible.empty()) return entries;
  Timeline shown;
  std::copy_if(entries.begin(), entries.end(), std::back_inserter(shown),
               [&](const widgets::RecordFileTimeline& entry) { return visible.contains(entry.fileType); });
  return shown;
}

// Picture-only entries do not count, so a type that occurs only in them is not offered in the
// legend.
std::set<int> actualRecordTypes(const std::map<std::string, Timeline>& allTimelines) {
  std::set<int> types;
  for (const auto& [device, entries] : allTimelines) {
    for (const auto& entry : entries) {
      if (!entry.previewOnly) types.insert(entry.fileType);
    }
  }
  return types;
}

// The result is never empty and, coming from a set, is in ascending order.
std::vector<int> availableRecordTypes(const std::set<int>& actual) {
  if (actual.empty()) return {kDefaultTypes.begin(), kDefaultTypes.end()};
  return {actual.begin(), actual.end()};
}

// Drops visible types that no longer occur: {1, 2} against {0, 2} leaves {2}. If none is left, as
// with {5} against {0, 2}, all present types become visible instead of an empty timeline.
std::set<int> syncVisibleWithActual(std::set<int> visible, const std::set<int>& actual) {
  if (visible.empty() || actual.empty()) return visible;
  std::erase_if(visible, [&](int type) { return !actual.contains(type); });
  return visible.empty() ? actual : visible;
}

std::set<int> toggledRecordType(std::set<int> visible, const std::vector<int>& available, int type) {
  if (available.empty()) return visible;
  // No filter is first spelled out as the full set, so the first toggle hides one type: with {0,
  // 1, 2} available, toggling 1 gives {0, 2}.
  if (visible.empty()) visible.insert(available.begin(), available.end());
  // erase returns how many elements it removed, so a type that was not there is added instead.
  if (!visible.erase(type)) visible.insert(type);
  // Hiding the last visible type shows all of them again, so {1} with 1 toggled becomes the full
  // available set.
  if (visible.empty()) visible.insert(available.begin(), available.end());
  return visible;
}

// Must agree with filterLocalReplayTimelineFiles() on the empty set, or the legend would mark
// types as hidden while their entries are shown.
bool isRecordTypeVisible(const std::set<int>& visible, int type) { return visible.empty() || visible.contains(type); }

}  // namespace pages::local_play
