/*
 * Takes one command message from a session, logs it, finds the family that answers it and writes
 * the replies back. handle turns away commands from sessions without a login; the kind-specific
 * methods then build a Request for run, which applies the fixture's overrides to the handler's
 * replies before send encodes them. Two devices travel through these calls, the one that executes
 * the command and the one whose session carries the answer, and they differ only for an NVR's
 * channel camera. push joins this path at send, without a command.
 */
#include "dispatcher.h"

#include <optional>

#include "cgi_text.h"
#include "family_registry.h"
#include "nvr/nvr_state.h"
#include "nvr_command.h"
#include "p2p/device_server.h"
#include "sim/common/text_encoding.h"

namespace camsim {

using nlohmann::ordered_json;
namespace wire = p2p::wire;

Dispatcher::Dispatcher(const Fixture& fixture, sim::JsonLinesLog& log, SessionLister sessionsOf)
    : fixture_(fixture), log_(log), sessionsOf_(std::move(sessionsOf)) {}

// Writes the command as given, so callers pass text fit for the log: maskCgi's result for CGI,
// logText for NVR JSON, the user name alone for a login.
void Dispatcher::logCommand(const std::shared_ptr<p2p::DeviceSession>& session, const Device& device, int channel,
                            const char* kind, const std::string& command, const char* refused) {
  ordered_json entry;
  entry["device"] = device.id();
  entry["channel"] = channel;
  entry["session"] = session ? session->id() : 0;
  entry["kind"] = kind;
  entry["command"] = command;
  if (refused) entry["refused"] = refused;
  log_.write(entry);
}

namespace {

// An NVR awaiting its binding takes the binding and the question for its result from
// a session whose login it answered "-20001", and nothing else.
bool isBindingCommand(const std::shared_ptr<p2p::DeviceSession>& session, const Device& device,
                      const wire::CommandMessage& message) {
  // handle asks this only for the two command kinds, so whatever is not CGI can be read as NVR
  // JSON below.
  if (!device.isBindingSession(session)) return false;
  if (message.id == wire::kRequestCgi) return parseCgi(message.payload).name == "set_ipc_binding_info.cgi";
  const NvrCommand parsed = readNvrCommand(message.payload);
  return parsed.kind == NvrCommand::Kind::Command && parsed.name == "nvr:bind_res";
}

}  // namespace

void Dispatcher::handle(const std::shared_ptr<p2p::DeviceSession>& session, Device& device,
                        const wire::CommandMessage& message) {
  // A device answers nothing but the login until a session has logged in (and after a
  // refused login).
  const bool command = message.id == wire::kRequestCgi || message.id == wire::kRequestNvrJson;
  // Logins and unknown kinds pass this gate. A command stopped here gets a log entry and no reply.
  if (command && !device.isLoggedIn(session) && !isBindingCommand(session, device, message)) {
    const bool cgi = message.id == wire::kRequestCgi;
    logCommand(session, device, -1, cgi ? "cgi" : "nvr",
               cgi ? maskCgi(message.payload) : readNvrCommand(message.payload).logText, "not logged in");
    return;
  }
  switch (message.id) {
    // Channel -1 marks a command sent straight to the device, whose reply goes out without the NVR
    // envelope.
    case wire::kRequestCgi: handleCgi(session, device, message.payload, -1, &device); break;
    case wire::kRequestLogin: handleLogin(session, device, message.payload); break;
    case wire::kRequestNvrJson: handleNvrJson(session, device, message.payload); break;
    default: logCommand(session, device, -1, "unknown", "request kind " + std::to_string(message.id)); break;
  }
}

// device executes the command and supplies the family settings; replyDevice owns the session and
// supplies the encoding and fragment size. For a direct command both are the same object; for one
// relayed to channel 3 of an NVR they are the camera and the NVR.
void Dispatcher::handleCgi(const std::shared_ptr<p2p::DeviceSession>& session, Device& device,
                           const std::string& text, int channel, Device* replyDevice) {
  const auto cgi = parseCgi(text);
  Request request;
  request.kind = Request::Kind::Cgi;
  request.name = cgi.name;
  request.text = text;
  request.params = cgi.params;
  // The channel also decides the check below: a relayed command, with a channel of 0 or more, is
  // not held back for account verification.
  request.channel = channel;
  // A device that asks for account verification answers nothing else until it was given.
  if (channel < 0 && request.name != "tam9_authentication.cgi" && !device.verified(session)) {
    logCommand(session, device, channel, "cgi", maskCgi(text), "not verified");
    return;
  }
  logCommand(session, device, channel, "cgi", maskCgi(text));
  // False means the name has neither a handler nor fixed values; the command then gets a second
  // log entry and no reply.
  if (!run(session, device, request, *replyDevice, channel))
    log_.write(ordered_json{{"event", "unhandled"}, {"device", device.id()}, {"session", session ? session->id() : 0},
                            {"command", request.name}});
}

void Dispatcher::handleLogin(const std::shared_ptr<p2p::DeviceSession>& session, Device& device,
                             const std::string& payload) {
  Request request;
  request.kind = Request::Kind::Login;
  request.name = "login";
  if (!wire::decodeLogin(payload, request.user, request.password)) {
    logCommand(session, device, -1, "login", "malformed login");
    return;
  }
  // This text goes to the log, so the password stays out of it and travels in request.password
  // only.
  request.text = "login user=" + request.user;
  logCommand(session, device, -1, "login", request.text);
  run(session, device, request, device, -1);
}

void Dispatcher::handleNvrJson(const std::shared_ptr<p2p::DeviceSession>& session, Device& device,
                               const std::string& text) {
  auto command = readNvrCommand(text);
  logCommand(session, device, -1, "nvr", command.logText);
  switch (command.kind) {
    case NvrCommand::Kind::NotAnObject:
    case NvrCommand::Kind::BadEnvelope: return;
    // A relayed command is logged twice: above as "nvr" under the NVR's id, then as "cgi" under
    // the camera's id with its channel.
    case NvrCommand::Kind::Envelope: {
      // A camera still waiting for the automatic adding is not the NVR's yet.
      auto camera = device.isNvr() ? device.channel(command.channel) : nullptr;
      if (!camera || nvr::stored(*camera, nvr::kWaitingValue) == "1") return;
      // A channel camera whose link stalled or dropped does not answer what the NVR relays.
      if (camera->linkFault() != Device::LinkFault::none) {
        logCommand(session, *camera, command.channel, "cgi", maskCgi(command.data), "link fault");
        return;
      }
      handleCgi(session, *camera, command.data, command.channel, &device);
      return;
    }
    case NvrCommand::Kind::Command: break;
  }
  Request request;
  request.kind = Request::Kind::NvrJson;
  request.name = std::move(command.name);
  request.text = text;
  request.json = std::move(command.json);
  run(session, device, request, device, -1);
}

namespace {

// The reply with its verdict made -1: the "var result=" statement of a CGI reply; in a
// JSON one, the "res" of each command member that has one (an NVR's answer, as
// {"led_setstatus":{"res":-1}}), else the "result" member.
void refuseReply(Reply& reply) {
  if (reply.binary) return;
  if (reply.json) {
    // With exceptions switched off, parse returns a discarded value for bad JSON. That is not an
    // object, so such a reply keeps its text.
    auto object = nlohmann::ordered_json::parse(reply.text, nullptr, false);
    if (!object.is_object()) return;
    bool verdict = false;
    for (auto& [name, member] : object.items())
      if (member.is_object() && member.contains("res")) {
        member["res"] = -1;
        verdict = true;
      }
    if (!verdict) object["result"] = -1;
    reply.text = object.dump();
    return;
  }
  const std::string marker = "var result=";
  const auto at = reply.text.find(marker);
  if (at == std::string::npos) {
    reply.text = "var result=-1;\r\n" + reply.text;
    return;
  }
  const auto end = reply.text.find(';', at);
  // For "var result=0;" at is 0, the marker has 11 characters and end is 12, so 12 - 0 - 11 = 1
  // character is replaced, giving "var result=-1;". Without a ";" everything after the marker is
  // replaced.
  reply.text.replace(at + marker.size(), end == std::string::npos ? std::string::npos : end - at - marker.size(), "-1");
}

}  // namespace

bool Dispatcher::run(const std::shared_ptr<p2p::DeviceSession>& session, Device& device, const Request& request,
                     const Device& sendingDevice, int channel) {
  const auto& settings = device.familySettings(request.name);
  // A reply the handler sends through the context leaves at once, ahead of the returned ones, and
  // the overrides further down do not apply to it.
  FamilyContext context{device, settings, session,
                        [&](const Reply& reply) { send(session, sendingDevice, reply, channel); }};
  std::vector<Reply> replies;
  // "refuse": the device answers "result" -1 and keeps nothing the command set.
  const bool refuse = settings.value("refuse", false);
  std::optional<Device::Saved> saved;
  // The copy has to be taken before the handler runs, because the handler may change the device.
  if (refuse) saved = device.save();
  // A registered handler wins over "values" in the fixture, which serve only names without one.
  if (const FamilyHandler* handler = findFamily(request.name)) {
    replies = (*handler)(context, request);
  } else if (settings.contains("values") && settings.at("values").is_object()) {
    // A family the fixture answers with fixed values.
    ValueList values;
    for (const auto& [name, value] : settings.at("values").items()) values.emplace_back(name, valueText(value));
    replies.push_back(Reply::values(kReplyParams, values));
  } else {
    return false;
  }
  if (saved) {
    // The handler has run even for a refused command, since its replies give the answer its shape.
    // They are already built, so restoring the device does not alter them.
    device.restore(std::move(*saved));
    for (auto& reply : replies) refuseReply(reply);
  }
  // Tested after the handler, so a silent device still keeps what the command changed unless
  // "refuse" undid it, and the command counts as handled.
  if (settings.value("silent", false)) return true;
  // "empty": answered with the reply's id and no body, as a device without a picture does.
  if (settings.value("empty", false)) {
    for (auto& reply : replies) reply.text.clear();
  }
  for (auto& reply : replies) {
    if (settings.contains("reply_id") && settings.at("reply_id").is_number_unsigned())
      reply.id = settings.at("reply_id").get<uint32_t>();
    if (settings.value("fragment", false)) reply.fragment = true;
    send(session, sendingDevice, reply, channel);
  }
  return true;
}

// Needs a session that is not null. device is the owner of that session, so a channel camera's
// reply follows the NVR's encoding and fragment size.
void Dispatcher::send(const std::shared_ptr<p2p::DeviceSession>& session, const Device& device, const Reply& reply,
                      int channel) {
  std::vector<std::string> messages;
  // A binary reply is never wrapped, even with a channel: it takes the plain path below.
  if (channel >= 0 && !reply.binary) {
    ordered_json envelope;
    envelope["ipc_trans"]["cmd"] = reply.id;
    envelope["ipc_trans"]["chn"] = channel;
    envelope["ipc_trans"]["data"] = reply.text;
    // The enveloped text stays UTF-8 whatever the device's encoding. The replace handler turns
    // invalid bytes into U+FFFD, where the default one would throw.
    messages.push_back(wire::encodeCommand(
        wire::kReplyNvrJson, envelope.dump(-1, ' ', false, ordered_json::error_handler_t::replace)));
  } else {
    // Only plain text is converted. This comes before the size check because the length changes: a
    // common Chinese character takes 3 bytes in UTF-8 and 2 in GBK.
    const std::string payload = reply.json || reply.binary || !device.config().gbk ? reply.text : sim::utf8ToGbk(reply.text);
    // A reply longer than one command message carries goes out in fragments, as a
    // device has to send it.
    if (reply.fragment || payload.size() > wire::kMaxCommandPayload) {
      // The fragments of one reply are cut with a single message id. The counter is atomic because
      // this runs before the lock is taken.
      for (const auto& fragment :
           wire::splitIntoFragments(reply.id, payload, device.config().fragmentSize, nextMessageId_++))
        messages.push_back(wire::encodeCommand(wire::kReplyFragment, fragment));
    } else {
      messages.push_back(wire::encodeCommand(reply.id, payload));
    }
  }
  // Encoding is finished by now, so the lock covers just the writes. It is one lock for all
  // sessions.
  std::lock_guard lock(sendMutex_);
  for (const auto& message : messages) session->write(P2P_CHANNEL_COMMAND, message.data(), static_cast<int>(message.size()));
}

bool Dispatcher::push(const std::string& deviceId, const Reply& reply) {
  auto device = fixture_.find(deviceId);
  if (!device) return false;
  std::shared_ptr<Device> owner = device;
  int channel = -1;
  // fixture_.devices lists no channel cameras, so a camera's NVR is found by searching the
  // channels. Ids are unique, hence at most one match: a push to channel 2 of an NVR goes to the
  // NVR's sessions with channel 2.
  for (const auto& nvr : fixture_.devices) {
    for (const auto& [chn, camera] : nvr->channels()) {
      if (camera == device) {
        owner = nvr;
        channel = chn;
      }
    }
  }
  ordered_json entry;
  entry["event"] = "push";
  entry["device"] = deviceId;
  entry["reply_id"] = reply.id;
  log_.write(entry);
  // With no open session nothing is sent, and the push still returns true.
  for (const auto& session : sessionsOf_(owner->id())) send(session, *owner, reply, channel);
  return true;
}

}  // namespace camsim
