#include "ai_command/skills/ai_command_device_matcher.h"

#include <QCoroTask>
#include <QString>
#include <algorithm>

#include "ai_command/ai_command_logger.h"
#include "core/clock.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"

namespace ai_command {
namespace {

// A signal text worth reporting: trimmed, and not empty or "null".
std::optional<std::string> cleanedSignal(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string value = trimmed(*text);
  if (value.empty() || value == "null") return std::nullopt;
  return value;
}

}  // namespace

std::string queriedAtNow() { return AiCommandLogger::timeText(core::Clock::instance().preciseNow()); }

std::string AiCommandDeviceMatcher::normalizedName(std::string_view name) {
  const QString lowered = QString::fromUtf8(name.data(), qsizetype(name.size())).toLower();
  QString kept;
  kept.reserve(lowered.size());
  for (const QChar ch : lowered) {
    if (!ch.isSpace()) kept += ch;
  }
  return kept.toStdString();
}

bool AiCommandDeviceMatcher::stillListed(const widgets::AppDeviceLogic& controller, const model::DeviceDesktop& entry) {
  const auto devices = controller.state().desktopDevices.value();
  return std::any_of(devices.begin(), devices.end(), [&](const auto& listed) { return listed.get() == &entry; });
}

QCoro::Task<void> AiCommandDeviceMatcher::ensureDeviceListReady(widgets::AppDeviceLogic& controller) {
  if (controller.state().desktopDevices.empty()) co_await controller.loadDevices(false);
}

AiCommandDeviceFindResult AiCommandDeviceMatcher::findDevice(widgets::AppDeviceLogic& controller,
                                                             const AiCommandRequest& request) {
  std::optional<std::string> id = request.stringValue("deviceId");
  if (!id) id = request.stringValue("id");
  std::optional<std::string> name = request.stringValue("deviceName");
  if (!name) name = request.stringValue("name");
  const std::optional<int64_t> channel = request.intValue("channel");
  const auto devices = controller.state().desktopDevices.value();

  if (id) {
    for (const auto& entry : devices) {
      if (entry->ownDevice().id == *id) return AiCommandDeviceFindResult::matched({entry, channel});
    }
    return AiCommandDeviceFindResult::failed(
        AiCommandResponse::failure("device_not_found", shell::trNoop("未找到设备 ID: ") + *id, request.requestId));
  }
  const std::string query = name ? normalizedName(*name) : std::string();
  if (query.empty()) {
    return AiCommandDeviceFindResult::failed(AiCommandResponse::failure(
        "missing_device_selector", shell::trNoop("缺少 deviceId 或 deviceName。"), request.requestId));
  }

  std::vector<AiCommandDeviceMatch> exact;
  std::vector<AiCommandDeviceMatch> fuzzy;
  const auto consider = [&](const std::string& shown, AiCommandDeviceMatch candidate) {
    const std::string normalized = normalizedName(shown);
    if (normalized == query) {
      exact.push_back(std::move(candidate));
    } else if (!normalized.empty() &&  // an unnamed device is no partial match of every query
               (normalized.find(query) != std::string::npos || query.find(normalized) != std::string::npos)) {
      fuzzy.push_back(std::move(candidate));
    }
  };
  for (const auto& entry : devices) {
    consider(entry->getName(), {entry, channel});
    if (!entry->isNvr) continue;
    for (int slot = 0; slot < model::DeviceDesktop::kNvrSlots; ++slot) {
      if (entry->nvrList[size_t(slot)]) consider(entry->getName(slot), {entry, slot});
    }
  }
  const auto& candidates = exact.empty() ? fuzzy : exact;
  if (candidates.empty()) {
    return AiCommandDeviceFindResult::failed(AiCommandResponse::failure(
        "device_not_found", shell::trNoop("未找到名称匹配的设备: ") + trimmed(*name), request.requestId));
  }
  if (candidates.size() == 1) return AiCommandDeviceFindResult::matched(candidates.front());
  OrderedJson listed = OrderedJson::array();
  for (const auto& candidate : candidates) listed.push_back(deviceResultData(candidate));
  OrderedJson data = OrderedJson::object();
  data["candidates"] = std::move(listed);
  return AiCommandDeviceFindResult::failed(AiCommandResponse::failure(
      "ambiguous_device", shell::trNoop("设备名称匹配到多个候选，请指定 deviceId 或更完整名称。"), request.requestId,
      std::move(data)));
}

OrderedJson AiCommandDeviceMatcher::deviceResultData(const AiCommandDeviceMatch& match) {
  OrderedJson data = OrderedJson::object();
  data["deviceId"] = match.entry->ownDevice().id;
  data["deviceName"] = match.channel ? match.entry->getName(int(*match.channel)) : match.entry->getName();
  data["isNvr"] = match.entry->isNvr;
  if (match.channel) data["channel"] = *match.channel;
  return data;
}

void AiCommandDeviceMatcher::addStatusFields(OrderedJson& into, const model::DeviceModel& device) {
  const auto connect = device.connectState.value();
  const auto online = device.onLineStatus.value();
  into["connectState"] = std::string(model::enumName(connect));
  into["onlineState"] = std::string(model::enumName(online));
  const bool connected = connect == model::DeviceConnectState::connected;
  into["isConnected"] = connected;
  into["isOnline"] = connected || online == model::DeviceOnLineState::online;
  if (const auto battery = device.batteryRate.value()) into["batteryPercent"] = *battery;
  if (const auto charging = device.isCharge.value()) into["isCharging"] = *charging;
  std::optional<std::string> wifi = cleanedSignal(device.wifiSign.value());
  if (!wifi) {
    if (const auto& mode = device.currentWifiMode.value()) wifi = cleanedSignal(mode->dbm0);
  }
  if (wifi) into["wifiSignal"] = *wifi;
  if (const auto signal = device.nvrSignal.value()) into["nvrSignal"] = *signal;
}

}  // namespace ai_command
