// The state of a paid device service package (AI alarm, online guard), as the
// per-device values keep it: an integer code.
#pragma once

#include <cstdint>
#include <optional>

namespace stores {

enum class PackageStatus { notOpened, opened, expired, underReview };

// 1 opened, 2 expired, 4 underReview, anything else notOpened.
PackageStatus packageStatusFromCode(std::optional<int64_t> code);
// The AI alarm package reads back only 1 and 2; anything else is notOpened.
PackageStatus aiAlarmPackageStatusFromCode(std::optional<int64_t> code);

}  // namespace stores
