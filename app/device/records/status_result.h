// The status record of a camera: what it is, its state and what it can do, read from
// one status (or login) reply. Its fields are the rows of status_fields.def plus the
// bookkeeping and multi-lens fields below. A value that cannot be read keeps its
// default and is logged; the rest of the record is filled all the same.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "device/command_result.h"
#include "device/reply_map.h"

namespace device {

struct StatusResult {
  // Bookkeeping.
  bool isSuccess = false;                // filled from a reply that came in time
  std::optional<std::string> result;     // the device's verdict ("0" success)
  ReplyMap sourceData;                   // the whole reply map
  int currentChn = -1;                   // the NVR channel that answered; -1 the camera itself
  std::string maxchn = "0";              // NVR channel count
  std::optional<std::string> maxdev;

#define STATUS_TEXT(field) std::optional<std::string> field;
#define STATUS_TEXT_KEY(field, key) std::optional<std::string> field;
#define STATUS_TEXT_DEFAULT(field, text) std::optional<std::string> field;
#define STATUS_INT_OR_ZERO(field) std::optional<int> field;
#define STATUS_INT_PRESENT(field) std::optional<int> field;
#include "device/records/status_fields.def"
#undef STATUS_TEXT
#undef STATUS_TEXT_KEY
#undef STATUS_TEXT_DEFAULT
#undef STATUS_INT_OR_ZERO
#undef STATUS_INT_PRESENT

  // Multi-lens cameras only (support_binocular above 0).
  int binocular_offset_x = 0;
  int binocular_offset_y = 0;
  std::optional<std::string> binocular_num;
  std::optional<std::vector<int>> binoculars;  // "binocular_zoom<i>" for i below binocular_num

  // A record filled from the reply; unfilled (isSuccess false) when there was none.
  static StatusResult fromReply(const CommandResult& reply);

  // The text form of sourceData.
  std::string toString() const;
};

}  // namespace device
