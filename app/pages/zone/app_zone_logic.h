// The region dialog's controller: the list (arranged for display), the letters of its
// groups, the search text with the jump to the first match, and the letter index.
#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "core/rx.h"
#include "core/super_put_controller.h"
#include "shell/regions/phone_country_code_data.h"

namespace pages {

struct AppZoneArg {
  QString refer;  // the opener ("Login")
};

struct AppZoneState {
  static constexpr const char* kTypeName = "AppZoneState";
  core::Rx<QString> appName;
  core::RxList<shell::PhoneCountryCodeData> data;
  core::RxList<QString> letters;
  core::Rx<QString> content;
};

// The letter index's controller role.
class TopIndexLogic {
 public:
  static constexpr const char* kTypeName = "TopIndexLogic";
  virtual ~TopIndexLogic() = default;
  // The list offset of the group at `index` (none when out of range).
  virtual std::optional<int> letterOffset(int index) const = 0;
  // The group index of a vertical drag (clamped to the groups; none without letters
  // or with a column shorter than its letters).
  virtual std::optional<int> dragIndex(int globalY, int columnHeight, int screenHeight) const = 0;
};

class AppZoneLogic : public core::SuperPutController<AppZoneState>, public TopIndexLogic {
  Q_OBJECT
 public:
  static constexpr const char* kTypeName = "AppZoneLogic";
  static constexpr int kGroupHeight = 46;
  static constexpr int kEntryHeight = 45;
  static constexpr int kMatchOffset = 50;
  static constexpr int kDragTop = 40;

  AppZoneLogic();
  void onInit() override;

  QCoro::Task<void> getRegionList(std::string key);
  // Loads from text (the region list JSON): false when it is not a list of code 200.
  bool setRegionListText(const std::string& text);
  // The groups shown (already arranged) and their index letters.
  void setRegionGroups(std::vector<shell::PhoneCountryCodeData> groups);
  // The offset of the first entry whose name starts with the search text (any case),
  // else the first that contains it; none without a match or with an empty text.
  std::optional<int> firstMatchOffset() const;
  std::optional<int> letterOffset(int index) const override;
  std::optional<int> dragIndex(int globalY, int columnHeight, int screenHeight) const override;
  // Closes the dialog with the code (none: no answer).
  void setRegionInfo(const std::optional<QString>& cityCode);

  std::function<void(std::optional<QString>)> onChosen;
};

// Opens the region dialog over the root navigator: the two-letter code chosen, or none.
QCoro::Task<std::optional<QString>> showCountryDialog(AppZoneArg arg);

}  // namespace pages
