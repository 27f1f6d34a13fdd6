/*
 * Turns result codes of the add flow into translated texts and decisions, mostly by searching
 * small constant tables. The tables hold untranslated keys, and translation happens at each call,
 * so a text follows the language in use at that moment. Codes outside a table have a defined
 * fallback: a network failure, an empty text or a message carrying the number.
 */
#include "pages/app_add_device/adding/add_results.h"

#include <algorithm>
#include <array>
#include <utility>

#include "pages/app_add_device/cammer_cell/add_device_cell_logic.h"
#include "shell/utils/app_local_utils.h"
#include "translations/tr.h"

namespace pages::app_add_device {

namespace {

using model::AddDeviceState;
using model::DeviceConnectState;
using shell::trNoop;

// Each row gives the log key, the entry key, success and notice. A device that is already added
// counts as a success but sends no notice.
constexpr std::array<std::pair<AddDeviceState, ClassicAddOutcome>, 7> kClassicAdd{{
    {AddDeviceState::success, {trNoop("设备添加成功"), "", true, true}},
    {AddDeviceState::deviceExists, {trNoop("设备已添加"), "", true, false}},
    {AddDeviceState::loginInfoError, {trNoop("登录信息错误"), trNoop("登录信息错误"), false, false}},
    {AddDeviceState::noAction, {trNoop("摄像机未激活，没有网络，请检查网络后再试。"), trNoop("摄像机未激活"), false, false}},
    {AddDeviceState::hasUserError, {"", "", false, false}},
    {AddDeviceState::noSupportID, {trNoop("不支持的设备ID"), trNoop("不支持的设备ID"), false, false}},
    {AddDeviceState::networkError, {trNoop("网络请求失败,请重新尝试"), trNoop("网络请求失败"), false, false}},
}};
// The add answers no other state; one that does anyway counts as a network failure.
constexpr ClassicAddOutcome kOtherAdd{trNoop("网络请求失败,请重新尝试"), trNoop("网络请求失败"), false, false};

// States without a row, such as connected, give an empty reason.
constexpr std::array<std::pair<DeviceConnectState, const char*>, 7> kConnectReasons{{
    {DeviceConnectState::timeout, trNoop("连接超时")},
    {DeviceConnectState::disconnect, trNoop("连接超时")},
    {DeviceConnectState::password, trNoop("认证失败,请删除设备,复位添加")},
    {DeviceConnectState::maxUser, trNoop("当前观看人数过多")},
    {DeviceConnectState::offline, trNoop("离线")},
    {DeviceConnectState::illegal, trNoop("未知错误")},
    {DeviceConnectState::searchingCar, trNoop("未知错误")},
}};

constexpr std::array<std::pair<int64_t, const char*>, 7> kCloudBindCodes{{
    {20008, trNoop("设备需要复位")},
    {20009, trNoop("设备不在线")},
    {20010, trNoop("设备大区异常")},
    {20011, trNoop("查询绑定状态超时")},
    {20012, trNoop("添加码已过期")},
    {20030, trNoop("不支持添加码功能")},
    {20031, trNoop("未知异常")},
}};

}  // namespace

// The key must not be null, since its first character is read. An empty key gives an empty text
// without a lookup, which suits the rows that have no text.
std::string trText(const char* key) { return *key ? shell::trKey(key).toStdString() : std::string(); }

const ClassicAddOutcome& classicAddOutcome(AddDeviceState state) {
  for (const auto& [key, outcome] : kClassicAdd)
    if (key == state) return outcome;
  return kOtherAdd;
}

std::string connectStatusToString(std::optional<DeviceConnectState> state) {
  if (!state) return "";
  for (const auto& [key, reason] : kConnectReasons)
    if (key == *state) return trText(reason);
  return "";
}

// A missing code reads as a network failure for the add code and as an unknown error for the wired
// way. An unlisted code is shown with its number: 500 gives "未知异常 (错误码: 500)".
std::string cloudBindMessage(std::optional<int64_t> code, bool forAddCode) {
  if (!code) return forAddCode ? shell::trKey("网络请求失败,请重新尝试").toStdString() : shell::trKey("未知异常").toStdString();
  for (const auto& [key, message] : kCloudBindCodes)
    if (key == *code) return trText(message);
  return shell::trParams("未知异常 (错误码: @result)", {{"result", QString::number(*code)}}).toStdString();
}

// No answer at all also falls back. Listed codes such as 20008 or 20012 do not, so they end the
// add with their message.
bool fallsBackToClassicAdd(std::optional<int64_t> code) {
  return !code || *code == 20009 || *code == 20011 || *code == 20030 || *code == 20031;
}

// Keeps characters 1 to 3 and everything from the 8th on, so 11 digits become 3 + 4 + 4
// characters. The check before it matters: substr(7) throws on a text shorter than 7.
std::string maskedHolder(const std::string& holder) {
  if (!AddDeviceCellLogic::isChinaPhoneNumber(holder)) return holder;
  return holder.substr(0, 3) + "****" + holder.substr(7);
}

std::string holderFailureLine(const std::optional<std::string>& holder) {
  const QString name = QString::fromStdString(holder ? maskedHolder(*holder) : "");
  return shell::trParams("设备已被其他用户添加，请复位设备后再添加，或者联系用户\"@name\"进行分享添加。", {{"name", name}})
      .toStdString();
}

// Unlike the log line, which keeps its quotes around an empty name, the entry leaves the user part
// out when no name is known.
std::string holderFailureEntry(const std::optional<std::string>& holder) {
  std::string entry = shell::trKey("设备已被其他用户添加").toStdString();
  const std::string name = holder ? maskedHolder(*holder) : "";
  if (!name.empty()) entry += "," + shell::trKey("用户").toStdString() + "：" + name;
  return entry;
}

// Fills gaps first: with 01 and 03 taken the answer is 02. With all 99 taken the loop runs out and
// the last candidate, 99, is returned although it is in use.
std::string freeCameraName(const std::set<std::string>& taken) {
  const std::string base = shell::trKey("网络摄像机").toStdString();
  std::string candidate;
  for (int n = 1; n <= 99; ++n) {
    candidate = base + shell::twoDigits(n).toStdString();
    if (!taken.contains(candidate)) return candidate;
  }
  return candidate;
}

std::string trimmedText(const std::string& text) { return QString::fromStdString(text).trimmed().toStdString(); }

// With two recorders the first candidate is 03. If one device already has that name, of whatever
// type, the result is 04.
std::string freeRecorderName(const std::vector<ListedDevice>& devices) {
  const std::string base = shell::trKey("NVR 录像机").toStdString();
  int n = 1 + static_cast<int>(std::count_if(devices.begin(), devices.end(),
                                             [](const ListedDevice& device) { return device.type == "NVR"; }));
  const std::string first = base + shell::twoDigits(n).toStdString();
  n += static_cast<int>(std::count_if(devices.begin(), devices.end(),
                                      [&](const ListedDevice& device) { return device.name == first; }));
  return base + shell::twoDigits(n).toStdString();
}

namespace {

struct RecorderResult {
  const char* result;
  const char* messageKey;
};

// A row here does two things: it supplies a message and makes endsRecorderPoll() true. Add a
// result only if the poll should stop on it.
constexpr RecorderResult kRecorderResults[] = {
    {"-20002", trNoop("简单密码被限制")},      {"-20004", trNoop("设备已被绑定")}, {"-20005", trNoop("绑定失败")},
    {"-1", trNoop("添加设备发生未知错误")}, {"-10000", trNoop("密码错误")},
};

// Compares the whole text, so an empty or unlisted result gives null.
const RecorderResult* recorderResult(const std::string& result) {
  for (const auto& row : kRecorderResults)
    if (result == row.result) return &row;
  return nullptr;
}

}  // namespace

std::string recorderResultMessage(const std::string& result) {
  const RecorderResult* row = recorderResult(result);
  return row ? trText(row->messageKey) : std::string();
}

bool endsRecorderPoll(const std::string& result) { return recorderResult(result) != nullptr; }

}  // namespace pages::app_add_device
