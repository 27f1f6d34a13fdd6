// What the device-list controller asks of the layer above it: the dialog of a failed
// load, which the pages show. Filled when the pages register; tests fill their own.
#pragma once

#include <QCoroTask>
#include <functional>
#include <string>
#include "translations/tr.h"

namespace widgets {

// Translation keys of the dialog shown when the device list cannot be loaded.
struct LoadFailureTexts {
  std::string title = shell::trNoop("加载设备列表失败");
  std::string subTitle = shell::trNoop("数据缺失或解析错误");
  std::string message = shell::trNoop("请重新登录后再试一次");
  std::string button = shell::trNoop("退出");
};

struct DeviceListHooks {
  // Shows the sign-in-expired dialog with the texts; completes when it closed. Empty:
  // nothing is shown.
  std::function<QCoro::Task<void>(LoadFailureTexts)> showLoadFailureDialog;

  static DeviceListHooks& instance();
};

}  // namespace widgets
