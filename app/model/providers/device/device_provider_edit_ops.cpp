// The DeviceProvider operations that its parts DeviceEditing, NvrRelay and
// DeviceSmallState carry out. The interface passes some flags and numbers as JSON
// values (the pages' named arguments): they are read here, once.
#include "model/providers/device/device_provider.h"

#include "model/providers/device/device_editing.h"
#include "model/providers/device/device_small_state.h"
#include "model/providers/device/edit_support.h"
#include "model/providers/device/nvr_relay.h"
#include "model/records/small_feature_models.h"

namespace model {

namespace edit_ops {

// true, a non-zero number, "1" or "true".
bool flagOf(const Json& value) {
  // Text is matched exactly, so "TRUE", "yes" and "2" are false, although the number 2 is true.
  // Null, arrays and objects are false.
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0;
  if (value.is_string()) return value.get<std::string>() == "1" || value.get<std::string>() == "true";
  return false;
}

// Keeps an absent value apart from false, which flagOf() alone would merge: null gives no value,
// while 0 gives false.
std::optional<bool> optionalFlag(const Json& value) {
  return value.is_null() ? std::nullopt : std::optional<bool>(flagOf(value));
}

// Integers are read directly, since a detour through double would lose digits above 2^53.
// Fractions are cut toward zero, so 3.9 gives 3. Text is not converted: "3" gives no value.
std::optional<int64_t> optionalInt(const Json& value) {
  if (value.is_number_integer()) return value.get<int64_t>();
  // The number must lie within the int64_t range, because converting a larger double is undefined.
  if (value.is_number()) return static_cast<int64_t>(value.get<double>());
  return std::nullopt;
}

// Strings are returned bare, since dump() would wrap them in quotes. Null becomes empty text, and
// other values become their JSON form: 12 gives "12" and true gives "true".
std::string textOf(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return {};
  return value.dump();
}

// No object stays no value, so callers can tell a missing answer from an empty map.
IDeviceProvider::OptionalJsonMap mapOf(const std::optional<device::OrderedJson>& object) {
  if (!object) return std::nullopt;
  return edit_support::jsonMapOf(*object);
}

}  // namespace edit_ops

using namespace edit_ops;

// ---- adding and deleting ----

QCoro::Task<AddDeviceState> DeviceProvider::addDevice(std::string deviceId, std::string name, DeviceTypeModel type,
                                                      std::string password, bool) {
  // The part's task is returned directly, with no coroutine here. The parameters of this function
  // die when it returns, so the arguments are moved into the part's call. The unnamed flag is
  // ignored.
  return editing().addDevice(std::move(deviceId), std::move(name), type, std::move(password));
}

QCoro::Task<IDeviceProvider::OptionalText> DeviceProvider::getCheckErrorUserName(std::string deviceId, Json value,
                                                                                 DeviceTypeModel type) {
  // A JSON number is accepted as a name: 7 is passed as "7", and null as empty text.
  return editing().getCheckErrorUserName(std::move(deviceId), textOf(value), type);
}

QCoro::Task<IDeviceProvider::OptionalInt> DeviceProvider::mqttBindIPCDevice(std::string deviceId, AddDeviceScene scene,
                                                                            std::string text) {
  return editing().mqttBindIPCDevice(std::move(deviceId), scene, std::move(text));
}

QCoro::Task<bool> DeviceProvider::setDeviceBindSuc(std::string a, std::string b, ModelPtr model) {
  return editing().setDeviceBindSuc(std::move(a), std::move(b), std::move(model));
}

QCoro::Task<int64_t> DeviceProvider::addNVRDevice(std::string deviceId, std::string password) {
  return editing().addNVRDevice(std::move(deviceId), std::move(password));
}

QCoro::Task<ModelPtr> DeviceProvider::findNVRDevice(std::string deviceId, Json) {
  // The JSON argument of the interface has no effect; only the id is used.
  return editing().findNVRDevice(std::move(deviceId));
}

QCoro::Task<std::string> DeviceProvider::getNVRBBinding(std::string deviceId) {
  return editing().getNVRBBinding(std::move(deviceId));
}

QCoro::Task<std::string> DeviceProvider::setNVRBBinding(std::string deviceId) {
  return editing().setNVRBBinding(std::move(deviceId));
}

// The JSON argument is ignored, so the result depends on the model alone.
QCoro::Task<bool> DeviceProvider::deleteDevice(ModelPtr model, Json) { return editing().deleteDevice(std::move(model)); }

QCoro::Task<bool> DeviceProvider::checkApLocalDevceHas() { return editing().checkApLocalDevceHas(); }

QCoro::Task<bool> DeviceProvider::uploadAPDeviceToServer() { return editing().uploadAPDeviceToServer(); }

QCoro::Task<bool> DeviceProvider::deleteAllApDevice() { return editing().deleteAllApDevice(); }

QCoro::Task<void> DeviceProvider::cleanDevice() { return editing().cleanDevice(); }

// ---- NVR relay ----

QCoro::Task<bool> DeviceProvider::getNVRListInfo(ModelPtr model) { return nvrRelay().getNVRListInfo(std::move(model)); }

QCoro::Task<IDeviceProvider::OptionalText> DeviceProvider::getNVRDeviceSnapshot(ModelPtr model, std::string channelKey,
                                                                                int64_t channel, bool useCached) {
  // Awaited here, unlike the plain forwards, because the file has to be turned into path text; no
  // file gives no value. No member is used after the await, and a line added there that uses one
  // would need a core::guard, as in the connect methods.
  const device::SnapshotFile file =
      co_await nvrRelay().getNVRDeviceSnapshot(std::move(model), std::move(channelKey), channel, useCached);
  co_return file ? OptionalText(file->string()) : std::nullopt;
}

QCoro::Task<bool> DeviceProvider::nvrRelayAutoAdd(Json value, ModelPtr model) {
  // The part takes the model first, while the interface has it last. The same reordering recurs in
  // the relay calls below.
  return nvrRelay().nvrRelayAutoAdd(std::move(model), flagOf(value));
}

QCoro::Task<bool> DeviceProvider::nvrRelayDelChn(int64_t channel, ModelPtr model) {
  return nvrRelay().nvrRelayDelChn(std::move(model), channel);
}

QCoro::Task<bool> DeviceProvider::nvrRelaySetWifiChn(Json a, Json b, int64_t channel, Json c, ModelPtr model, int64_t d) {
  // The three JSON values are read differently: a is false when absent, b keeps absent apart from
  // false, and c must be a number. With a = 1, b = null and c = "3" the part receives true, no
  // value and no value.
  return nvrRelay().nvrRelaySetWifiChn(std::move(model), flagOf(a), optionalFlag(b), channel, optionalInt(c), d);
}

QCoro::Task<bool> DeviceProvider::nvrRelayChnGetpush(int64_t channel, ModelPtr model) {
  return nvrRelay().nvrRelayChnGetpush(std::move(model), channel);
}

QCoro::Task<bool> DeviceProvider::nvrRelayChnSetpush(int64_t channel, Json value, ModelPtr model) {
  // Null or unrecognised text counts as false here, so a caller that leaves the value out asks for
  // off and not for no change.
  return nvrRelay().nvrRelayChnSetpush(std::move(model), channel, flagOf(value));
}

QCoro::Task<IDeviceProvider::OptionalJsonMap> DeviceProvider::nvrRelayChnVideoPlanGet(int64_t channel, ModelPtr model) {
  // The await is needed only to convert the reply into the interface's map type; a missing reply
  // stays no value.
  co_return mapOf(co_await nvrRelay().nvrRelayChnVideoPlanGet(std::move(model), channel));
}

QCoro::Task<bool> DeviceProvider::nvrRelayChnVideoPlanSet(Json value, int64_t channel, ModelPtr model, std::string text,
                                                          Json extra) {
  // A missing or non-numeric extra becomes 0, so the part cannot tell it from a 0 that was really
  // passed.
  return nvrRelay().nvrRelayChnVideoPlanSet(std::move(model), flagOf(value), channel, std::move(text),
                                            optionalInt(extra).value_or(0));
}

QCoro::Task<bool> DeviceProvider::nvrRelayGetLed(ModelPtr model) { return nvrRelay().nvrRelayGetLed(std::move(model)); }

QCoro::Task<bool> DeviceProvider::nvrRelaySetLed(Json value, ModelPtr model) {
  return nvrRelay().nvrRelaySetLed(std::move(model), flagOf(value));
}

QCoro::Task<IDeviceProvider::OptionalJsonMap> DeviceProvider::nvrRelayGetSetConf(ModelPtr model) {
  co_return mapOf(co_await nvrRelay().nvrRelayGetSetConf(std::move(model)));
}

QCoro::Task<bool> DeviceProvider::nvrRelaySetConf(int64_t a, int64_t b, ModelPtr model) {
  // Both numbers have the same type, so exchanging them would compile unnoticed; a goes before b.
  return nvrRelay().nvrRelaySetConf(std::move(model), a, b);
}

QCoro::Task<IDeviceProvider::OptionalJsonMap> DeviceProvider::nvrRelayGetWifiInfo(ModelPtr model) {
  co_return mapOf(co_await nvrRelay().nvrRelayGetWifiInfo(std::move(model)));
}

QCoro::Task<IDeviceProvider::OptionalJsonMap> DeviceProvider::nvrRelayWifiSacnList(ModelPtr model) {
  co_return mapOf(co_await nvrRelay().nvrRelayWifiSacnList(std::move(model)));
}

QCoro::Task<bool> DeviceProvider::nvrRelayWifiSetconf(std::string a, ModelPtr model, std::string b, std::string c) {
  // The model moves to the front and the three texts keep their order a, b, c. They share one
  // type, so the compiler would not catch a mix-up.
  return nvrRelay().nvrRelayWifiSetconf(std::move(model), std::move(a), std::move(b), std::move(c));
}

QCoro::Task<IDeviceProvider::OptionalJsonMap> DeviceProvider::nvrRelayDiskFormat(Json, ModelPtr model, std::string text) {
  // Only the text reaches the part; the unnamed JSON value is dropped.
  co_return mapOf(co_await nvrRelay().nvrRelayDiskFormat(std::move(model), std::move(text)));
}

QCoro::Task<bool> DeviceProvider::nvrRelaySetTimeZone(ModelPtr model, OptionalInt time, OptionalInt timezone) {
  // The two numbers change places: the interface has time before timezone, the part has timezone
  // first. With time = 100 and timezone = 8 it is called with 8, then 100. Both have the same
  // type, so the compiler cannot notice a wrong order.
  return nvrRelay().nvrRelaySetTimeZone(std::move(model), timezone, time);
}

QCoro::Task<bool> DeviceProvider::controlNVRMotorDirection(MotorDirection direction, ModelPtr model, int64_t channel) {
  return nvrRelay().controlNVRMotorDirection(direction, std::move(model), channel);
}

QCoro::Task<bool> DeviceProvider::setNVRPTZ(ModelPtr model, int64_t a, int64_t b, int64_t param) {
  return nvrRelay().setNVRPTZ(std::move(model), a, b, param);
}

// ---- small per-device values, preset pictures, LAN address ----

QCoro::Task<bool> DeviceProvider::setDeviceScanString(std::string text) {
  // The part answers synchronously and co_return only wraps its result. QCoro tasks start at once,
  // so the work is done before the caller receives the task.
  co_return smallState().setDeviceScanString(text);
}

QCoro::Task<IDeviceProvider::OptionalJsonMap> DeviceProvider::requestPresetImage(Json value) {
  // Null becomes empty text and a number its decimal form, so the part works with text in every
  // case.
  return smallState().requestPresetImage(textOf(value));
}

QCoro::Task<bool> DeviceProvider::requestPresetTokenUpload(std::string a, std::string b, std::string c) {
  return smallState().requestPresetTokenUpload(std::move(a), std::move(b), std::move(c));
}

QCoro::Task<IDeviceProvider::OptionalInt> DeviceProvider::requestDeletePresetImage(Json value, std::string text) {
  return smallState().requestDeletePresetImage(textOf(value), std::move(text));
}

QCoro::Task<IDeviceProvider::OptionalInt> DeviceProvider::getDeviceKanShou(std::string deviceId) {
  co_return smallState().getDeviceKanShou(deviceId);
}

QCoro::Task<bool> DeviceProvider::configDeviceKanShou(std::string deviceId, Json value) {
  // Null and text both arrive as no value: the number 5 is passed on, the text "5" is not.
  co_return smallState().configDeviceKanShou(deviceId, optionalInt(value));
}

QCoro::Task<bool> DeviceProvider::getCurrentIntercomState(std::string deviceId) {
  return smallState().getCurrentIntercomState(std::move(deviceId));
}

QCoro::Task<bool> DeviceProvider::setCurrentIntercomState(std::string deviceId, Json value) {
  // The flag stays three-valued, so the part can tell null from an explicit false.
  co_return smallState().setCurrentIntercomState(deviceId, optionalFlag(value));
}

QCoro::Task<int64_t> DeviceProvider::getDeviceAlarmWhiteLightMode(std::string deviceId) {
  co_return smallState().getDeviceAlarmWhiteLightMode(deviceId);
}

QCoro::Task<bool> DeviceProvider::setDeviceAlarmWhiteLightMode(std::string deviceId, int64_t mode) {
  co_return smallState().setDeviceAlarmWhiteLightMode(deviceId, mode);
}

void DeviceProvider::stopAddressSearch() { smallState().stopAddressSearch(); }

// The address is delivered through the action, not through the task. The task finishes as soon as
// the part's call returns, so awaiting it does not show that the action has run.
QCoro::Task<void> DeviceProvider::getAddress2(std::function<void(std::string)> action, std::string deviceId) {
  smallState().getAddress2(std::move(action), deviceId);
  co_return;
}

}  // namespace model
