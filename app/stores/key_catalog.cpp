#include "stores/key_catalog.h"

#include <array>

namespace stores {

namespace {

using namespace defaults;

constexpr std::array<KeySpec, static_cast<size_t>(KeyIndex::Count)> kKeys{{
#define STORES_PREFERENCE(id, form, text, type, def, kind) \
  {#id, Form::form, text, ValueType::type, def, Kind::kind},
#include "stores/preference_keys.def"
#define STORES_DEVICE_VALUE(id, suffix, type, def, kind) \
  {#id, Form::Device, suffix, ValueType::type, def, Kind::kind},
#include "stores/device_value_keys.def"
}};

constexpr size_t kFirstDeviceRow = static_cast<size_t>(KeyIndex::deviceName);

// A default, when there is one, is of the row's type.
constexpr bool defaultsMatchTypes() {
  for (const auto& spec : kKeys) {
    if (spec.def.present && spec.def.type != spec.type) return false;
  }
  return true;
}
static_assert(defaultsMatchTypes(), "a default of another type than its key");

// Per-device rows come last and only they have the Device form.
constexpr bool deviceRowsLast() {
  for (size_t i = 0; i < kKeys.size(); ++i) {
    if ((kKeys[i].form == Form::Device) != (i >= kFirstDeviceRow)) return false;
  }
  return true;
}
static_assert(deviceRowsLast(), "device_value_keys.def must start with deviceName");

}  // namespace

std::span<const KeySpec> allKeySpecs() { return kKeys; }

std::span<const KeySpec> deviceValueSpecs() { return std::span<const KeySpec>(kKeys).subspan(kFirstDeviceRow); }

const KeySpec& keySpec(KeyIndex index) { return kKeys[static_cast<size_t>(index)]; }

}  // namespace stores
