// An NVR channel's recording settings as the NVR reports them ("ipc_getrecconf"): the
// mode, the weekly hour grid and sound. The NVR keeps the grid day-major (day * 24 + hour,
// Sunday first); the grid dialog edits it hour-major (hour * 7 + day). The NVR has no
// mode of its own for no recording: it is mode 2 with every hour "f".
#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/result.h"

namespace pages {

enum class NvrReLayRecordType { continuous, event, plan, noRecord };

struct NvrReLayRecordTypeRow {
  NvrReLayRecordType member;
  int64_t value;
  const char* chinese;
};

namespace nvr_record {

inline constexpr size_t kGridCells = 168;
inline constexpr int64_t kPlanMode = 2;
inline constexpr int64_t kNoRecordMode = 3;

const std::array<NvrReLayRecordTypeRow, 4>& recordTypes();
const NvrReLayRecordTypeRow& rowOf(NvrReLayRecordType type);
// The member of a mode value; an error "无效的数值: N" for a value without one.
core::Result<NvrReLayRecordType> fromValue(int64_t value);
// 168 hours of no recording.
std::string emptyGrid();

}  // namespace nvr_record

struct NvrVideoConfModel {
  std::optional<int64_t> chn;
  std::optional<int64_t> recMode;
  std::optional<std::string> recCus;
  std::optional<int64_t> audioEnable;
  std::optional<NvrReLayRecordType> recordType;

  // Fails for a field of another type or a mode without a member (with its message).
  static core::Result<NvrVideoConfModel> fromJson(const nlohmann::json& reply);
  nlohmann::json toJson() const;
  bool operator==(const NvrVideoConfModel&) const = default;
};

namespace nvr_record {

// From the NVR's order to the dialog's and back; none for a
// text shorter than 168 characters, a longer one is read from its first 168.
std::optional<std::string> transpose7x24To24x7(const std::string& grid);
std::optional<std::string> transpose24x7To7x24(const std::string& grid);

}  // namespace nvr_record
}  // namespace pages
