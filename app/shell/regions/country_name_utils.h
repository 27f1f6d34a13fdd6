// Region names for display: in a UI that is not Chinese, the cloud's Chinese region
// names become English names (by alpha-2 code, else by numeric code, else the name's
// translation) and the list is regrouped by the English initial.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "shell/regions/phone_country_code_data.h"

namespace shell {

class CountryNameUtils {
 public:
  // True unless the current UI language, in its canonical form, is "zh" (also true
  // without a UI locale).
  static bool shouldUseEnglishCountryName();
  static std::optional<QString> englishNameOf(const std::optional<QString>& alpha2,
                                              const std::optional<QString>& numericCode);
  static QString displayName(const std::optional<QString>& alpha2, const std::optional<QString>& name,
                             const std::optional<QString>& numericCode);
  static std::optional<QString> alpha2CodeOfNumericCode(const std::vector<PhoneCountryCodeData>& regions,
                                                        const QString& numericCode);
  static QString selectedDisplayName(const std::vector<PhoneCountryCodeData>& regions, const QString& name,
                                     const QString& numericCode);
  static std::vector<PhoneCountryCodeData> normalizeRegionDataForDisplay(const std::vector<PhoneCountryCodeData>& groups);
};

}  // namespace shell
