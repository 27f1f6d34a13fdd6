// The stores of server-delivered per-category configuration ("label" blocks): one
// store per block, each holding the block of the signed-in user in memory and as JSON
// under the block word + user id. The record is the block's fields by name
// (booleans, numbers and texts as they arrived).
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "stores/key_catalog.h"

namespace stores {

class Preferences;

enum class LabelBlock {
  Homepage,
  AddType,
  Realfunctioninfo,
  Homefunction,
  HomefunctionSim,
  HomefunctionCloud,
  HomefunctionCloudlow,
  Devinfo,
  Power,
  Health,
  Monitor,
  Ai,
  SettingSet,
  SetV,
  Time,
  Tfsetting,
  RororIvu,
  Userinfo,
};

struct LabelBlockSpec {
  LabelBlock block;
  std::string_view manager;  // the store's name, e.g. "PowerManager"
  Key<std::string> key;      // block word + user id
};

std::span<const LabelBlockSpec> labelBlocks();

class LabelStore {
 public:
  // The process-wide store of a block.
  static LabelStore& of(LabelBlock block);
  explicit LabelStore(LabelBlock block, Preferences* preferences = nullptr);

  // The held record; when none is held, the one stored for `uid` (then held). Once a
  // record is held it is given whatever user id later calls name. None when nothing
  // is stored or the stored text is not a JSON object.
  std::optional<nlohmann::json> current(std::string_view uid);
  // The held record without reading.
  const std::optional<nlohmann::json>& held() const { return current_; }
  // Holds the block's fields and stores them as JSON under the block word + uid.
  // False (and nothing held) when the fields are not an object or uid is not valid.
  [[nodiscard]] bool saveData(std::string_view uid, const nlohmann::json& fields);
  // Forgets the held record and removes the stored one of `uid`.
  [[nodiscard]] bool clear(std::string_view uid);
  // Forgets the held record only.
  void forget() { current_.reset(); }

  // A boolean field of the held record (false when absent or of another kind).
  bool flag(std::string_view field) const;
  // A text field of the held record ("" when absent; numbers are written as text).
  std::string text(std::string_view field) const;

 private:
  Preferences& preferences() const;

  LabelBlock block_;
  Preferences* preferences_;
  std::optional<nlohmann::json> current_;
};

}  // namespace stores
