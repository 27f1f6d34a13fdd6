// The account of cloudsim's default fixture that owns its devices, and its key.
#pragma once

#include <cstdint>

namespace model::testing {

inline constexpr int64_t kOwner = 100001;
inline constexpr const char* kOwnerKey = "ak-owner-7f3c9e21b4";

}  // namespace model::testing
