// Per-device models for the interface tests: a DeviceModel whose `data` holds a
// device-list entry and one without.
#pragma once

#include <memory>

#include "model/interface/provider_types.h"

namespace model::testing {

ModelPtr modelWithoutEntry();
ModelPtr modelWithEntry();

}  // namespace model::testing
