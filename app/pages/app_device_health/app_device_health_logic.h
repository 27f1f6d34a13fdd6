// The device information page's controller: the page state, the load that runs for
// every selection (the status read, the account's row switches, the firmware offer and
// the activation time), and the ready chain after the first frame (the LAN address, the
// Wi-Fi enhanced mode, the activation time again). Each row cell finds the controller
// under its own cell type with the state's tag; the cells have no state of their own.
#pragma once

#include <QCoroTask>
#include <QPointer>
#include <string>
#include <vector>

#include "core/subscription.h"
#include "core/super_put_controller.h"
#include "pages/app_device_health/app_device_health_state.h"

class QWidget;

namespace pages {

// The row cells of the page, under which the controller is registered.
#define HEALTH_ROW_CELL(Name) \
  struct Name {               \
    static constexpr const char* kTypeName = #Name; \
  };
HEALTH_ROW_CELL(ActiveTimeLogic)
HEALTH_ROW_CELL(BatteryPowerLogic)
HEALTH_ROW_CELL(DeviceIdLogic)
HEALTH_ROW_CELL(FirmwareVersionLogic)
HEALTH_ROW_CELL(MacAddressLogic)
HEALTH_ROW_CELL(NetworkNameLogic)
HEALTH_ROW_CELL(PowerSupplyLogic)
HEALTH_ROW_CELL(SignalStrengthLogic)
HEALTH_ROW_CELL(ContentTitleLogic)
HEALTH_ROW_CELL(ContentSubTitleLogic)
HEALTH_ROW_CELL(TestWifiLogic)
HEALTH_ROW_CELL(WifiEnhanceLogic)
HEALTH_ROW_CELL(BatteryInfoLogic)
HEALTH_ROW_CELL(McuVersionLogic)
HEALTH_ROW_CELL(IpAddressLogic)
HEALTH_ROW_CELL(StrengthConnectionLogic)
HEALTH_ROW_CELL(FireSmokeVersionLogic)
#undef HEALTH_ROW_CELL

class AppDeviceHealthLogic final : public core::SuperPutController<AppDeviceHealthState>,
                                   public ActiveTimeLogic,
                                   public BatteryPowerLogic,
                                   public DeviceIdLogic,
                                   public FirmwareVersionLogic,
                                   public MacAddressLogic,
                                   public NetworkNameLogic,
                                   public PowerSupplyLogic,
                                   public SignalStrengthLogic,
                                   public ContentTitleLogic,
                                   public ContentSubTitleLogic,
                                   public TestWifiLogic,
                                   public WifiEnhanceLogic,
                                   public BatteryInfoLogic,
                                   public McuVersionLogic,
                                   public IpAddressLogic,
                                   public StrengthConnectionLogic,
                                   public FireSmokeVersionLogic {
  Q_OBJECT
 public:
  static constexpr const char* kTypeName = "AppDeviceHealthLogic";

  // The device-management controller must be registered already.
  AppDeviceHealthLogic();
  ~AppDeviceHealthLogic() override;

  void onInit() override;
  // After the page's first frame: the LAN address, the Wi-Fi enhanced mode, the
  // activation time again.
  QCoro::Task<void> onReady();
  void onClose() override;

  QCoro::Task<void> _initData();
  // The firmware service's newest version for the selection.
  QCoro::Task<void> getServiceVer();
  QCoro::Task<void> getFirmwareUpdateMode();
  QCoro::Task<void> getActivationTime();
  // The LAN search for the selection; its answer becomes networkInterface.
  QCoro::Task<void> findLanAddress();
  QCoro::Task<void> getWifiEnhancedMode();

  // The firmware row: opens the firmware dialog over `context` (only for a device that is
  // online), and the dialog's acknowledgement and start.
  void clickFirmwareRow(QWidget* context);
  void clickCheck();
  QCoro::Task<void> updateDevice();

  // The battery help row: the help page for the selection (when its id is known) in a
  // dialog over `context`'s window; completes when the dialog closed.
  QCoro::Task<void> clickBatteryInfoCell(QWidget* context);
  QCoro::Task<void> jumpBatteryWeb(QWidget* context, std::string deviceId, std::string batteryLevel);

 private:
  std::vector<core::Subscription> _deviceModelWorker;
  uint64_t load_ = 0;
  bool searchedLan_ = false;  // the ready chain started the LAN search: a new selection searches again
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace pages
