#include "widgets/device_list/status_texts.h"

#include <array>

namespace widgets::status_texts {
namespace {

using model::DeviceConnectState;
using model::DeviceOnLineState;
using model::DeviceWakeState;

// A text that may depend on the AOV mode or the interface language.
struct Cell {
  const char* text;
  const char* aovText = nullptr;      // when AOV is active
  const char* chineseText = nullptr;  // when the interface is Chinese
};

struct Row {
  Cell base, offline, timeout;
};

constexpr const char* kDeviceOffline = "设备离线";
constexpr const char* kDeepSleepWake = "超级省电中,请在设备端唤醒";
constexpr const char* kRetry = "连接超时，点击重试";
constexpr const char* kOnline = "在线";
constexpr const char* kAov = "AOV模式";

// By DeviceOnLineState, in its declaration order.
constexpr std::array<Row, 9> kOnLineRows{{
    /* offline */ {{kDeviceOffline}, {kDeviceOffline}, {kDeviceOffline}},
    /* deepSleep */ {{kDeepSleepWake}, {kDeepSleepWake}, {kDeepSleepWake}},
    /* sleep */ {{"省电模式", kAov}, {"省电模式", kAov}, {"省电模式", kAov}},
    /* online */ {{kOnline}, {kOnline}, {kOnline}},
    /* poweroff */ {{""}, {kDeviceOffline}, {kRetry}},
    /* microPower */ {{"智能睡眠", nullptr, "常电模式"}, {"智能睡眠", nullptr, "常电模式"}, {"智能睡眠", nullptr, "常电模式"}},
    /* lowPowerOff */ {{kDeviceOffline}, {kDeviceOffline}, {kDeviceOffline}},
    /* lowAov */ {{kAov}, {kAov}, {kAov}},
    /* none */ {{""}, {kDeviceOffline}, {kRetry}},
}};

// BK-chip cameras by DeviceWakeState; powerOff and none keep the on-line text.
constexpr std::array<std::optional<Row>, 6> kWakeRows{{
    /* offline */ Row{{kDeviceOffline}, {kDeviceOffline}, {kDeviceOffline}},
    /* deepSleep */ Row{{"深度睡眠"}, {"深度睡眠"}, {"深度睡眠"}},
    /* sleep */ Row{{"睡眠", kAov}, {"睡眠", kAov}, {"省电模式", kAov}},
    /* online */ Row{{kOnline}, {kOnline}, {kOnline}},
    /* powerOff */ std::nullopt,
    /* none */ std::nullopt,
}};

// getDeviceStatusText: line texts by on-line state for columns A and B.
struct ShortRow {
  const char* a;
  const char* b;
};
constexpr std::array<ShortRow, 9> kShortRows{{
    /* offline */ {"离线", "离线"},
    /* deepSleep */ {"超级省电", "超级省电"},
    /* sleep */ {"睡眠", "睡眠"},
    /* online */ {kOnline, kOnline},
    /* poweroff */ {"", ""},
    /* microPower */ {"睡眠", "睡眠"},
    /* lowPowerOff */ {"离线", "离线"},
    /* lowAov */ {"睡眠", "睡眠"},
    /* none */ {"未知", "P2P未连接"},
}};

std::string textOf(const Cell& cell, const StatusInputs& in) {
  if (cell.aovText && in.aovActive) return cell.aovText;
  if (cell.chineseText && in.chinese) return cell.chineseText;
  return cell.text;
}

// The text of a column: the on-line row, overridden by the wake row of a BK camera.
std::string columnText(Cell Row::*column, const StatusInputs& in) {
  if (in.isBK) {
    const auto& wake = kWakeRows[static_cast<size_t>(in.wake)];
    if (wake) return textOf((*wake).*column, in);
  }
  return textOf(kOnLineRows[static_cast<size_t>(in.onLine)].*column, in);
}

}  // namespace

std::string deviceStatusKey(DeviceOnLineState onLine, DeviceConnectState connect) {
  if (onLine == DeviceOnLineState::deepSleep) return "超级省电";
  const ShortRow& row = kShortRows[static_cast<size_t>(onLine)];
  switch (connect) {
    case DeviceConnectState::connecting:
    case DeviceConnectState::password:
    case DeviceConnectState::maxUser:
      return "";
    case DeviceConnectState::logging:
      return "校验设备中";
    case DeviceConnectState::connected:
      return kOnline;
    case DeviceConnectState::offline:
      return "离线";
    case DeviceConnectState::illegal:
    case DeviceConnectState::searchingCar:
      return row.a;
    case DeviceConnectState::timeout:
    case DeviceConnectState::disconnect:
    case DeviceConnectState::none:
      return row.b;
  }
  return "";
}

bool aovActive(std::optional<int64_t> supportWorkModeV2, std::optional<int64_t> currWorkModeV2) {
  return supportWorkModeV2 && *supportWorkModeV2 > 0 && (*supportWorkModeV2 & 16) != 0 && currWorkModeV2 == 2;
}

std::string rowTextKey(const StatusInputs& in) {
  if (in.isUnknownSimCard || in.connect == DeviceConnectState::illegal) return "不支持的SIM卡";
  if (in.remoteCloseCount > 0) return "关机中";
  switch (in.connect) {
    case DeviceConnectState::connecting:
    case DeviceConnectState::logging:
      if (in.onLine == DeviceOnLineState::deepSleep) return columnText(&Row::base, in);
      return in.chinese ? "正在连接中..." : "正在构建加密通道...";
    case DeviceConnectState::connected:
      return kOnline;
    case DeviceConnectState::password:
      return in.supportVuid == "0" ? "当前设备异常，请联系客服处理" : "认证失败,请复位后重新添加.";
    case DeviceConnectState::maxUser:
      return "当前观看人数过多";
    case DeviceConnectState::offline:
      return columnText(&Row::offline, in);
    case DeviceConnectState::searchingCar:
      return columnText(&Row::base, in);
    case DeviceConnectState::illegal:
    case DeviceConnectState::timeout:
    case DeviceConnectState::disconnect:
    case DeviceConnectState::none:
      return columnText(&Row::timeout, in);
  }
  return "";
}

int simCardOffLine(std::optional<double> remaining, const std::optional<std::string>& status,
                   std::optional<int64_t> code) {
  if (status == "到期断网" || status == "达量断网") return -1;
  if (code == 13 || code == 3) return -1;
  if (remaining && *remaining <= 0) return -2;
  return 0;
}

std::string applySimRules(const std::string& text, const std::string& offlineText, const SimInputs& sim) {
  std::optional<int> code;
  if (sim.isSupportSIMCard) code = simCardOffLine(sim.remaining, sim.status, sim.code);
  const bool dataProblem = sim.lowPowerOff || code == -1 || code == -2 || sim.status == "flowLoading";
  std::string result = text;
  if (sim.isSupportSIMCard && sim.dataExpired4G == 1) result = "您的流量套餐已到期，部分功能暂时无法使用";
  if (result == offlineText && dataProblem) return "没有流量了";
  return result;
}

}  // namespace widgets::status_texts
