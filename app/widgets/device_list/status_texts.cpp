/*
 * Chooses the status text of a device from its on-line, wake and connection states, and adjusts
 * such a text for SIM card problems. Constant tables indexed by enum value hold the texts. The
 * connection state picks the column, and the AOV mode or interface language may pick a variant
 * within a cell. The functions return keys wrapped in trNoop, or an empty string where there is
 * nothing to show. The SIM rules take a finished text and the offline text to compare it with, so
 * they run after the row text is chosen.
 */
#include "widgets/device_list/status_texts.h"

#include <array>

#include "translations/tr.h"

namespace widgets::status_texts {
namespace {

using model::DeviceConnectState;
using model::DeviceOnLineState;
using model::DeviceWakeState;

// A text that may depend on the AOV mode or the interface language.
struct Cell {
  // The fallback when neither variant applies. A null variant means that the cell has none, so a
  // cell may be written with its text alone.
  const char* text;
  const char* aovText = nullptr;      // when AOV is active
  const char* chineseText = nullptr;  // when the interface is Chinese
};

struct Row {
  // Columns picked through a member pointer: offline for that connection state, timeout for
  // timeout, disconnect and none, base for searching and for connecting in deep sleep.
  Cell base, offline, timeout;
};

// The translation keys of the tables.
constexpr const char* kDeviceOffline = shell::trNoop("设备离线");
constexpr const char* kDeepSleepWake = shell::trNoop("超级省电中,请在设备端唤醒");
constexpr const char* kRetry = shell::trNoop("连接超时，点击重试");
constexpr const char* kOnline = shell::trNoop("在线");
constexpr const char* kOffline = shell::trNoop("离线");
constexpr const char* kAov = shell::trNoop("AOV模式");
constexpr const char* kPowerSaving = shell::trNoop("省电模式");
constexpr const char* kSmartSleep = shell::trNoop("智能睡眠");
constexpr const char* kAlwaysOn = shell::trNoop("常电模式");
constexpr const char* kDeepSleep = shell::trNoop("深度睡眠");
constexpr const char* kSleep = shell::trNoop("睡眠");
constexpr const char* kSuperSaving = shell::trNoop("超级省电");
constexpr const char* kUnknown = shell::trNoop("未知");
constexpr const char* kNoP2p = shell::trNoop("P2P未连接");

// By DeviceOnLineState, in its declaration order.
constexpr std::array<Row, 9> kOnLineRows{{
    /* offline */ {{kDeviceOffline}, {kDeviceOffline}, {kDeviceOffline}},
    /* deepSleep */ {{kDeepSleepWake}, {kDeepSleepWake}, {kDeepSleepWake}},
    /* sleep */ {{kPowerSaving, kAov}, {kPowerSaving, kAov}, {kPowerSaving, kAov}},
    /* online */ {{kOnline}, {kOnline}, {kOnline}},
    /* poweroff */ {{""}, {kDeviceOffline}, {kRetry}},
    /* microPower */
    {{kSmartSleep, nullptr, kAlwaysOn}, {kSmartSleep, nullptr, kAlwaysOn}, {kSmartSleep, nullptr, kAlwaysOn}},
    /* lowPowerOff */ {{kDeviceOffline}, {kDeviceOffline}, {kDeviceOffline}},
    /* lowAov */ {{kAov}, {kAov}, {kAov}},
    /* none */ {{""}, {kDeviceOffline}, {kRetry}},
}};

// BK-chip cameras by DeviceWakeState; powerOff and none keep the on-line text.
constexpr std::array<std::optional<Row>, 6> kWakeRows{{
    /* offline */ Row{{kDeviceOffline}, {kDeviceOffline}, {kDeviceOffline}},
    /* deepSleep */ Row{{kDeepSleep}, {kDeepSleep}, {kDeepSleep}},
    /* sleep */ Row{{kSleep, kAov}, {kSleep, kAov}, {kPowerSaving, kAov}},
    /* online */ Row{{kOnline}, {kOnline}, {kOnline}},
    /* powerOff */ std::nullopt,
    /* none */ std::nullopt,
}};

// getDeviceStatusText: line texts by on-line state for columns A and B.
struct ShortRow {
  // Used for the illegal and searchingCar connection states.
  const char* a;
  // Used for timeout, disconnect and none. It differs from the other column just in the last row.
  const char* b;
};
// The on-line state's value is the index, so rows must keep the enum's order and a new state needs
// a row here.
constexpr std::array<ShortRow, 9> kShortRows{{
    /* offline */ {kOffline, kOffline},
    /* deepSleep */ {kSuperSaving, kSuperSaving},
    /* sleep */ {kSleep, kSleep},
    /* online */ {kOnline, kOnline},
    /* poweroff */ {"", ""},
    /* microPower */ {kSleep, kSleep},
    /* lowPowerOff */ {kOffline, kOffline},
    /* lowAov */ {kSleep, kSleep},
    /* none */ {kUnknown, kNoP2p},
}};

std::string textOf(const Cell& cell, const StatusInputs& in) {
  // AOV is tested before the language, so it would win in a cell that had both variants.
  if (cell.aovText && in.aovActive) return cell.aovText;
  if (cell.chineseText && in.chinese) return cell.chineseText;
  return cell.text;
}

// The text of a column: the on-line row, overridden by the wake row of a BK camera.
std::string columnText(Cell Row::*column, const StatusInputs& in) {
  if (in.isBK) {
    const auto& wake = kWakeRows[static_cast<size_t>(in.wake)];
    // A wake row without a value falls through to the on-line table. A BK camera in wake state
    // sleep, with AOV inactive, reads "睡眠" in the offline column but "省电模式" in the timeout column.
    if (wake) return textOf((*wake).*column, in);
  }
  return textOf(kOnLineRows[static_cast<size_t>(in.onLine)].*column, in);
}

}  // namespace

std::string deviceStatusKey(DeviceOnLineState onLine, DeviceConnectState connect) {
  // Deep sleep outranks the connection state, even connected.
  if (onLine == DeviceOnLineState::deepSleep) return kSuperSaving;
  const ShortRow& row = kShortRows[static_cast<size_t>(onLine)];
  switch (connect) {
    case DeviceConnectState::connecting:
    case DeviceConnectState::password:
    case DeviceConnectState::maxUser:
      // These states show no short text at all.
      return "";
    case DeviceConnectState::logging:
      return shell::trNoop("校验设备中");
    case DeviceConnectState::connected:
      return kOnline;
    case DeviceConnectState::offline:
      return kOffline;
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

// Needs both the support bit and the current mode. A support value of 48 (32 + 16) passes and 15
// does not. Negative values are excluded first, as -1 has every bit set and would pass the mask.
// An absent current mode compares unequal to 2.
bool aovActive(std::optional<int64_t> supportWorkModeV2, std::optional<int64_t> currWorkModeV2) {
  return supportWorkModeV2 && *supportWorkModeV2 > 0 && (*supportWorkModeV2 & 16) != 0 && currWorkModeV2 == 2;
}

// The order is the priority: an unsupported SIM card hides everything else, a remote shutdown in
// progress hides the connection state, and the tables come last.
std::string rowTextKey(const StatusInputs& in) {
  if (in.isUnknownSimCard || in.connect == DeviceConnectState::illegal) return shell::trNoop("不支持的SIM卡");
  if (in.remoteCloseCount > 0) return shell::trNoop("关机中");
  switch (in.connect) {
    case DeviceConnectState::connecting:
    case DeviceConnectState::logging:
      // A device in deep sleep keeps its table text while connecting, in place of the progress
      // message.
      if (in.onLine == DeviceOnLineState::deepSleep) return columnText(&Row::base, in);
      return in.chinese ? shell::trNoop("正在连接中...") : shell::trNoop("正在构建加密通道...");
    case DeviceConnectState::connected:
      return kOnline;
    case DeviceConnectState::password:
      return in.supportVuid == "0" ? shell::trNoop("当前设备异常，请联系客服处理")
                                   : shell::trNoop("认证失败,请复位后重新添加.");
    case DeviceConnectState::maxUser:
      return shell::trNoop("当前观看人数过多");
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

// Returns -1 when the status or code marks the card as cut off, -2 when the remaining amount is
// zero or less, else 0. The cut-off wins when both hold. Absent values match nothing, so an
// unknown remainder is not taken for zero.
int simCardOffLine(std::optional<double> remaining, const std::optional<std::string>& status,
                   std::optional<int64_t> code) {
  if (status == "到期断网" || status == "达量断网") return -1;
  if (code == 13 || code == 3) return -1;
  if (remaining && *remaining <= 0) return -2;
  return 0;
}

std::string applySimRules(const std::string& text, const std::string& offlineText, const SimInputs& sim) {
  // Stays empty for a device without SIM support, so neither code can match below. Low power off
  // and "flowLoading" count as a data problem even then.
  std::optional<int> code;
  if (sim.isSupportSIMCard) code = simCardOffLine(sim.remaining, sim.status, sim.code);
  const bool dataProblem = sim.lowPowerOff || code == -1 || code == -2 || sim.status == "flowLoading";
  std::string result = text;
  if (sim.isSupportSIMCard && sim.dataExpired4G == 1)
    result = shell::trNoop("您的流量套餐已到期，部分功能暂时无法使用");
  // Compares the text after the expiry rule. With an expired plan an offline text has already
  // become the expiry notice, so it normally stays that. Texts other than the offline one, such as
  // "在线", are not replaced by this rule.
  if (result == offlineText && dataProblem) return shell::trNoop("没有流量了");
  return result;
}

}  // namespace widgets::status_texts
