// The access point an NVR host runs for its cameras: its region, its 2.4 GHz channel and
// its 5 GHz channel or automatic 5 GHz, read through "ap_getinfo" into the page state
// and changed through "ap_setinfo". A change returns at once and ends in a toast; one
// the NVR takes is read back first, so the cells show what the NVR reports.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <memory>
#include <optional>

#include "model/interface/provider_types.h"
#include "pages/app_device_setting/app_device_setting_state.h"

namespace pages {

class NvrRelayWifiLogic final : public QObject {
  Q_OBJECT
 public:
  explicit NvrRelayWifiLogic(AppDeviceSettingState& state);
  ~NvrRelayWifiLogic() override;

  // What one "ap_setinfo" carries; the 5 GHz pair is left out when it is none.
  struct Setting {
    int area = 0;
    int channel = 0;
    bool adaptive = false;
    std::optional<int> channel5g;
    std::optional<bool> auto5g;
  };
  // The toast keys of one change: taken, refused (or unanswered), failed to send.
  struct Outcome {
    const char* success;
    const char* refusal;
    const char* error;
  };

  QCoro::Task<void> nvrRelayGetWifiInfo();
  void setNvrRelayWifiChn(int channel);
  void setNvrRelayWifi5GChn(bool automatic, int channel);
  void setNvrRelayWifiChnAdaptive();
  void setNvrRelayArea(int area);

  // The values the changes keep from what the cells show.
  int _current24GChannel() const;
  bool _current5GAuto() const;
  int _current5GChannel() const;

  // The change the operations above send, awaited (the operations launch it).
  QCoro::Task<void> _applySetting(Setting setting, Outcome outcome);

 private:
  // The NVR's own model when an NVR host is selected, else null.
  std::shared_ptr<model::DeviceModel> hostModel() const;
  // The 5 GHz pair, or none for an access point without a 5 GHz band.
  bool has5GBand() const;
  void launch(Setting setting, Outcome outcome);

  AppDeviceSettingState& state_;
};

}  // namespace pages
