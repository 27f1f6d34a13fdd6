// The table that describes one AI rule class: the integer keys it reads with the
// value a missing or null key reads as (nested under a block name or not), the
// optional integers written only when they hold a value, its area layout and area
// key, and the key orders of its device JSON and of its text form.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/rx.h"
#include "model/view_model/ai_area_codec.h"

namespace model {

template <typename Model>
struct RuleTable {
  struct Field {
    std::string_view key;
    std::string_view block;  // empty: a key of the rule object itself
    int64_t whenMissing;
    core::Rx<int64_t> Model::*member;
  };
  struct OptionalField {
    std::string_view key;
    core::Rx<std::optional<int64_t>> Model::*member;
  };

  std::vector<Field> fields;  // in reading order
  std::vector<OptionalField> optionalFields;
  AreaLayout layout = AreaLayout::none;
  std::string_view areaKey;       // "region" or "crosslineArr"
  Json Model::*keptArea = nullptr;  // where the area list is kept as received
  std::vector<std::string_view> writeOrder;
  std::vector<std::string_view> textOrder;  // "areaMap": the drawing-space area map
};

}  // namespace model
