/*
 * Builds the unsigned requests to the wake-up masters and nodes and reads their replies. Both
 * readers first let eventObject() check that the text is a JSON object with a text "event", then
 * take the device id and the members that event needs. Whatever is missing or of the wrong type
 * gives an empty optional, so a caller sees a complete result or none.
 */
#include "device/wakeup/wakeup_messages.h"

namespace device {
namespace {

// The parsed object when the text is one, with its "event" text.
std::optional<core::json::Json> eventObject(const std::string& text, std::string* event) {
  auto parsed = core::json::parse(text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const auto* eventValue = core::json::member(*parsed, "event");
  if (!eventValue || !eventValue->is_string()) return std::nullopt;
  *event = eventValue->get<std::string>();
  return parsed;
}

// An empty id counts as missing, so a result never carries one.
std::optional<std::string> didOf(const core::json::Json& message) {
  const auto* did = core::json::member(message, "did");
  if (!did || !did->is_string() || did->get_ref<const std::string&>().empty()) return std::nullopt;
  return did->get<std::string>();
}

}  // namespace

core::json::OrderedJson getDeviceInfoMessage(const std::string& did) {
  return core::json::OrderedJson{{"event", "getDeviceInfo"}, {"did", did}};
}

core::json::OrderedJson registerMessage() { return core::json::OrderedJson{{"event", "register"}}; }

core::json::OrderedJson wakeupMessage(const std::string& did) {
  return core::json::OrderedJson{{"event", "toDevice"}, {"did", did}, {"cmd", "wakeup"}};
}

core::json::OrderedJson getStatusMessage(const std::string& did) {
  return core::json::OrderedJson{{"event", "getStatus"}, {"did", did}};
}

std::optional<MasterAnswer> readMasterAnswer(const std::string& text) {
  std::string event;
  const auto message = eventObject(text, &event);
  if (!message || event != "getDeviceInfo") return std::nullopt;
  const auto did = didOf(*message);
  const auto* ret = core::json::member(*message, "ret");
  if (!did || !ret || !ret->is_number_integer()) return std::nullopt;
  MasterAnswer answer;
  answer.did = *did;
  // Any integer other than 1 means that the master has no node; the address is then neither needed
  // nor read.
  answer.hasNode = ret->get<int64_t>() == 1;
  if (!answer.hasNode) return answer;
  const auto* ip = core::json::member(*message, "node_ip");
  const auto* port = core::json::member(*message, "node_port");
  if (!ip || !ip->is_string() || ip->get_ref<const std::string&>().empty() || !port || !port->is_number_integer())
    return std::nullopt;
  // The range is checked on the 64-bit value, before the cast to int: 4294971296 would otherwise
  // be cut to 4000 and pass as a port.
  const auto portValue = port->get<int64_t>();
  if (portValue < 1 || portValue > 65535) return std::nullopt;
  answer.nodeIp = ip->get<std::string>();
  answer.nodePort = static_cast<int>(portValue);
  return answer;
}

std::optional<NodeReport> readNodeReport(const std::string& text) {
  std::string event;
  const auto message = eventObject(text, &event);
  if (!message) return std::nullopt;
  const auto did = didOf(*message);
  if (!did) return std::nullopt;
  NodeReport report;
  report.did = *did;
  if (event == "getStatus") {
    const auto* status = core::json::member(*message, "status");
    if (!status || !status->is_string()) return std::nullopt;
    const auto state = wakeupStateOfStatus(status->get_ref<const std::string&>());
    if (!state) return std::nullopt;
    report.state = *state;
    // Only these two states have an offline time. 0 means that the node sent none that is an
    // integer; for other states the optional stays empty.
    if (*state == DeviceWakeupState::offline || *state == DeviceWakeupState::lowPowerOff) {
      const auto* time = core::json::member(*message, "offlineTime");
      report.offlineTime = time && time->is_number_integer() ? time->get<int64_t>() : 0;
    }
    return report;
  }
  // For other events the event's own name is the state, as "ULPC2" is for microPower; a name that
  // stands for no state, such as "register", gives no report.
  const auto state = wakeupStateOfEvent(event);
  if (!state) return std::nullopt;
  report.state = *state;
  return report;
}

}  // namespace device
