// What the device-list controller asks of the layers above it: the dialog of a failed
// load (the pages show it) and the record-presence codes (the device video sync
// service keeps them). Filled when the pages register; tests fill their own.
#pragma once

#include <QCoroTask>
#include <functional>
#include <string>

namespace widgets {

// Translation keys of the dialog shown when the device list cannot be loaded.
struct LoadFailureTexts {
  std::string title = "加载设备列表失败";
  std::string subTitle = "数据缺失或解析错误";
  std::string message = "请重新登录后再试一次";
  std::string button = "退出";
};

struct DeviceListHooks {
  // Shows the sign-in-expired dialog with the texts; completes when it closed. Empty:
  // nothing is shown.
  std::function<QCoro::Task<void>(LoadFailureTexts)> showLoadFailureDialog;
  // Sets a device's record-presence code (2 recordings, 3 only cached ones).
  std::function<void(const std::string& deviceId, int code)> setRecordPresence;

  static DeviceListHooks& instance();
};

}  // namespace widgets
