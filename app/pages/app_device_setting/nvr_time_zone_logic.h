// The NVR host's clock and time zone on the settings page: the zone table it offers,
// the zone texts, the choice of a zone and the sync of the NVR's clock to the
// computer's, both sent through "time_set". Zone codes are 720 plus the offset from UTC
// in minutes (device/nvr/nvr_time_zone.h).
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/interface/provider_types.h"
#include "pages/app_device_setting/app_device_setting_state.h"

namespace pages {

struct NvrTimeZoneItem {
  std::string name;  // a zone of the time-zone database, also its translation key
  int value = 0;     // its code
};

// The zones to offer, in the NVR's order.
std::vector<NvrTimeZoneItem> timezoneItems();
// A code as it is; a value outside 0..1500 is seconds west of UTC (a heart's form).
std::optional<int> normalizeNvrSettingTimezone(std::optional<int64_t> value);
// "GMT+8:00", "GMT-4:30", "GMT+0:00".
QString formatTimezoneOffset(int code);
// "(GMT+8:00)Asia/Shanghai", the name translated where it has an entry; the offset in a
// left-to-right isolate when the name runs right to left (Arabic, Persian, Hebrew).
QString formatTimezoneTitle(const NvrTimeZoneItem& item);
// The first row of `items` with the code, or none.
std::optional<size_t> timezoneIndexOf(const std::vector<NvrTimeZoneItem>& items, std::optional<int> code);

// The selection sheets' geometry: space above the header, the header, the rows and the
// space above the first row.
inline constexpr int kNvrSheetTopSpace = 12;
inline constexpr int kNvrSheetHeader = 48;
inline constexpr int kNvrSheetRowHeight = 56;
inline constexpr int kNvrSheetListTop = 8;

// Where a selection sheet of `height` with rows 56 high opens so that row `selected` of
// `count` stands in the middle of its list; 0 when nothing past the first row is
// selected or the rows fit.
double initialNvrSelectOffset(int count, int selected, double height);

class NvrTimeZoneLogic final : public QObject {
  Q_OBJECT
 public:
  explicit NvrTimeZoneLogic(AppDeviceSettingState& state);
  ~NvrTimeZoneLogic() override;

  // The zone cell's value: the row's title, the bare offset for a code no row has, or
  // "--" while the NVR's zone is unknown.
  QString currentTimeZoneText() const;
  // Sends the chosen zone unless it is the NVR's already; `closeSheet` runs when the
  // sheet is done (nothing to send, or the NVR took it).
  QCoro::Task<void> setNvrTimeZone(NvrTimeZoneItem item, std::function<void()> closeSheet);
  // Sets the NVR's clock to the computer's (the injectable clock), in milliseconds.
  QCoro::Task<void> syncNvrTime();

 private:
  std::shared_ptr<model::DeviceModel> hostModel() const;

  AppDeviceSettingState& state_;
};

}  // namespace pages
