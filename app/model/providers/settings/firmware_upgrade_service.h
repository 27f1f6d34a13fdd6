// The firmware upgrade bars of the signed-in session: one FirmwareUpgrade and the links
// it reaches the devices and providers through, kept in the locator outside every route.
// A bar so runs on when the settings provider that started it is deleted with its page;
// the providers are looked up again at each call (the settings provider is made anew
// from its kept factory). Ending the session (the locator's reset) ends every bar.
// UI thread only.
#pragma once

#include <chrono>
#include <memory>

#include "model/providers/settings/firmware_upgrade.h"

namespace model::settings {

class FirmwareUpgradeService {
 public:
  static constexpr const char* kTypeName = "FirmwareUpgradeService";

  explicit FirmwareUpgradeService(RandomSource random = systemRandom(),
                                  std::chrono::milliseconds nvrLimit = FirmwareUpgrade::kDefaultNvrLimit);
  ~FirmwareUpgradeService();
  FirmwareUpgradeService(const FirmwareUpgradeService&) = delete;
  FirmwareUpgradeService& operator=(const FirmwareUpgradeService&) = delete;

  FirmwareUpgrade& bars() { return *upgrade_; }

  // The session's service: the one in the locator, registered there (outside any
  // route) on first use. A test may put its own first.
  static FirmwareUpgradeService& session();

 private:
  std::unique_ptr<FirmwareUpgradeLinks> links_;
  std::unique_ptr<FirmwareUpgrade> upgrade_;
};

}  // namespace model::settings
