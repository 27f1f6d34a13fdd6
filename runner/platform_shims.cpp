#include "platform_shims.h"

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>
#include <array>
#include <utility>

#include "engine/method_channel.h"

namespace runner {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

EncodableMap BuildAndroidDeviceInfo() {
  const EncodableMap version{
      {"baseOS", "windows"}, {"previewSdkInt", int32_t{0}}, {"securityPatch", ""}, {"codename", "REL"},
      {"incremental", ""},   {"release", "10"},             {"sdkInt", int32_t{29}},
  };
  const EncodableList abis{EncodableValue("x86_64"), EncodableValue("x86")};
  return EncodableMap{
      {"version", version},
      {"board", "windows"},
      {"bootloader", ""},
      {"brand", "Microsoft"},
      {"device", "windows"},
      {"display", "Windows"},
      {"fingerprint", "windows/desktop"},
      {"hardware", "windows"},
      {"host", "windows"},
      {"id", "windows"},
      {"manufacturer", "Microsoft"},
      {"model", "Windows Desktop"},
      {"product", "desktop"},
      {"supported32BitAbis", EncodableList{}},
      {"supported64BitAbis", abis},
      {"supportedAbis", abis},
      {"tags", "desktop"},
      {"type", "user"},
      {"isPhysicalDevice", true},
      {"androidId", ""},
      {"systemFeatures", EncodableList{}},
  };
}

EncodableMap BuildIosDeviceInfo() {
  const EncodableMap utsname{
      {"sysname", "Windows"}, {"nodename", "localhost"}, {"release", ""}, {"version", ""}, {"machine", "x86_64"},
  };
  return EncodableMap{
      {"name", "Windows Desktop"},
      {"systemName", "Windows"},
      {"systemVersion", ""},
      {"model", "Windows Desktop"},
      {"localizedModel", "Desktop"},
      {"identifierForVendor", ""},
      {"isPhysicalDevice", "true"},
      {"utsname", utsname},
  };
}

std::string TimezoneNameForOffset(int offset_minutes) {
  static constexpr std::array<std::pair<int, const char*>, 7> kZones{{
      {330, "Asia/Kolkata"},
      {480, "Asia/Shanghai"},
      {540, "Asia/Tokyo"},
      {-300, "America/New_York"},
      {-360, "America/Chicago"},
      {-420, "America/Denver"},
      {-480, "America/Los_Angeles"},
  }};
  for (const auto& [offset, name] : kZones) {
    if (offset == offset_minutes) return name;
  }
  return "UTC";
}

std::string LocalTimezoneName() {
  // The zone id itself, so that daylight time does not turn New York into "UTC".
  const QByteArray id = QTimeZone::systemTimeZoneId();
  if (!id.isEmpty() && QTimeZone(id).isValid()) return id.toStdString();
  return TimezoneNameForOffset(QDateTime::currentDateTime().offsetFromUtc() / 60);
}

namespace {

using Answer = EncodableValue (*)();

struct ShimMethod {
  const char* name;
  Answer answer;
};

std::unique_ptr<engine::MethodChannel> RegisterShim(engine::BinaryMessenger* messenger, const char* channel_name,
                                    std::vector<ShimMethod> methods) {
  auto channel = std::make_unique<engine::MethodChannel>(messenger, channel_name);
  channel->SetMethodCallHandler([methods = std::move(methods)](const engine::MethodCall& call,
                                                                std::unique_ptr<engine::MethodResult> result) {
    for (const auto& method : methods) {
      if (call.method_name() == method.name) {
        result->Success(method.answer());
        return;
      }
    }
    result->NotImplemented();
  });
  return channel;
}

}  // namespace

std::unique_ptr<engine::MethodChannel> RegisterDeviceInfoChannel(engine::BinaryMessenger* messenger) {
  return RegisterShim(messenger, "plugins.fluxor.io/device_info",
                      {{"getAndroidDeviceInfo", [] { return EncodableValue(BuildAndroidDeviceInfo()); }},
                       {"getIosDeviceInfo", [] { return EncodableValue(BuildIosDeviceInfo()); }}});
}

std::unique_ptr<engine::MethodChannel> RegisterNativeTimezoneChannel(engine::BinaryMessenger* messenger) {
  return RegisterShim(messenger, "fluxor_native_timezone",
                      {{"getLocalTimezone", [] { return EncodableValue(LocalTimezoneName()); }},
                       {"getAvailableTimezones", [] {
                          return EncodableValue(EncodableList{EncodableValue("UTC"), EncodableValue(LocalTimezoneName())});
                        }}});
}

std::unique_ptr<engine::MethodChannel> RegisterMsaSdkChannel(engine::BinaryMessenger* messenger) {
  return RegisterShim(messenger, "fluxor_msa_sdk",
                      {{"getOAID", [] { return EncodableValue(""); }},
                       {"isSupport", [] { return EncodableValue(false); }}});
}

}  // namespace runner
