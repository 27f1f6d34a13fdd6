// Per-device models for the interface tests: a model whose `data` holds a list entry
// and one without. With the data model library present these are its DeviceModel;
// otherwise a stand-in of the same name with only the `data` field.
#pragma once

#include <memory>

#include "model/interface/provider_types.h"

namespace model::testing {

ModelPtr modelWithoutEntry();
// Null when the data model library is present (its entry needs a session layer).
ModelPtr modelWithEntry();

}  // namespace model::testing
