#include "stores/package_status.h"

namespace stores {

PackageStatus packageStatusFromCode(std::optional<int64_t> code) {
  switch (code.value_or(0)) {
    case 1:
      return PackageStatus::opened;
    case 2:
      return PackageStatus::expired;
    case 4:
      return PackageStatus::underReview;
    default:
      return PackageStatus::notOpened;
  }
}

PackageStatus aiAlarmPackageStatusFromCode(std::optional<int64_t> code) {
  const PackageStatus status = packageStatusFromCode(code);
  return status == PackageStatus::underReview ? PackageStatus::notOpened : status;
}

}  // namespace stores
