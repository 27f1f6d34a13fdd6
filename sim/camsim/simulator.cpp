/*
 * Starts a P2P device server for the fixture's devices, feeds what arrives on each session to the
 * dispatcher, and runs control commands against the same devices. An accepted session gets a
 * receive handler that runs serve(), which cuts the bytes into messages. Control goes from
 * controlLine() to control(), which logs the outcome of runControl(). Session handlers share one
 * gate with the simulator; stop() shuts it last, after the other parts have been stopped.
 */
#include "simulator.h"

#include <map>

#include "access_point.h"
#include "lan/lan_responder.h"
#include "link_faults.h"

#include "byte_order_le.h"
#include "card/card_store.h"
#include "control_line.h"
#include "detect/plan_store.h"
#include "media/media_log.h"
#include "media/media_stall.h"
#include "media/session_streamer.h"
#include "nvr/nvr_state.h"
#include "p2p/command_wire.h"
#include "p2p/p2p_client.h"
#include "trans_cmd_registry.h"

namespace camsim {

using nlohmann::ordered_json;
namespace wire = p2p::wire;

Simulator::Simulator(Fixture fixture, const std::filesystem::path& logPath)
    : fixture_(std::move(fixture)), log_(logPath) {
  dispatcher_ = std::make_unique<Dispatcher>(fixture_, log_, [this](const std::string& deviceId) {
    // The dispatcher is built before the server, so server_ is looked up at each call; until it
    // exists a device has no sessions.
    return server_ ? server_->sessions(deviceId) : std::vector<std::shared_ptr<p2p::DeviceSession>>{};
  });
  media::setMediaLog(&log_);
}

std::unique_ptr<Simulator> Simulator::start(Fixture fixture, const std::string& listenAddress,
                                            const std::filesystem::path& logPath, std::string* error) {
  std::unique_ptr<Simulator> simulator(new Simulator(std::move(fixture), logPath));
  // An empty path means that no log was asked for; just a named log that did not open is a
  // failure.
  if (!logPath.empty() && !simulator->log_.isOpen()) {
    if (error) *error = "cannot write the log " + logPath.string();
    return nullptr;
  }
  // The callbacks keep a plain pointer. The object stays at one heap address when the unique_ptr
  // is returned, so the pointer remains good for the simulator's life.
  Simulator* raw = simulator.get();
  simulator->server_ =
      p2p::DeviceServer::start(listenAddress, [raw](std::shared_ptr<p2p::DeviceSession> s) { raw->accept(std::move(s)); }, error);
  if (!simulator->server_) return nullptr;
  // Every session request, refused ones too, with the connect mode and P2P type it carried.
  simulator->server_->setRequestObserver([raw](const std::string& deviceId, int mode, int p2pType, int status) {
    raw->log_.write(ordered_json{{"event", "session_request"}, {"device", deviceId}, {"connect_mode", mode},
                                {"p2p_type", p2pType}, {"status", p2p_error_name(status)}});
  });
  for (const auto& device : simulator->fixture_.devices) {
    const auto& c = device->config();
    p2p::DeviceEntry entry;
    entry.wakeState = c.wakeState;
    entry.maxSessions = c.maxSessions;
    entry.refuse = c.refuse;
    entry.connectDelayMs = c.connectDelayMs;
    entry.lastContact = c.lastContact;
    simulator->server_->setDevice(device->id(), entry);
  }
  // Made after the server and the dispatcher because it takes references to both.
  simulator->linkFaults_ = std::make_unique<LinkFaults>(simulator->fixture_, *simulator->server_,
                                                       *simulator->dispatcher_, simulator->log_);
  // An exception from the battery setup becomes the null result with its text in *error. The
  // server is already running then; leaving here destroys the simulator, whose destructor stops
  // it.
  try {
    simulator->battery_ = std::make_unique<BatteryLife>(simulator->fixture_, *simulator->server_, simulator->log_);
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return nullptr;
  }
  return simulator;
}

// The media log points at log_, a member, so it is cleared before the members are destroyed.
Simulator::~Simulator() {
  stop();
  media::setMediaLog(nullptr);
}

uint16_t Simulator::startAccessPoint(const std::string& listenAddress, std::string* error) {
  accessPoint_ = AccessPoint::start(fixture_, listenAddress, log_, error);
  return accessPoint_ ? accessPoint_->port() : 0;
}

uint16_t Simulator::startLanResponder(const std::string& listenAddress, std::string* error) {
  lanResponder_ = LanResponder::start(fixture_, listenAddress, log_, error);
  return lanResponder_ ? lanResponder_->port() : 0;
}

// A second call returns at once, which lets the destructor call it after an explicit stop. The
// lock is held just for the flag, since accept() takes the same mutex and must not wait for the
// whole shutdown. The null checks cover a start that failed before these parts were made.
void Simulator::stop() {
  {
    std::lock_guard lock(threadsMutex_);
    if (stopped_) return;
    stopped_ = true;
  }
  accessPoint_.reset();
  lanResponder_.reset();
  if (linkFaults_) linkFaults_->stop();
  if (battery_) battery_->stop();
  if (server_) server_->stop();  // closes every session
  std::lock_guard lock(gate_->mutex);  // waits for a command in progress
  // A handler that runs after this still owns the gate through its shared_ptr, sees it closed and
  // returns without touching the simulator.
  gate_->open = false;
}

void Simulator::accept(std::shared_ptr<p2p::DeviceSession> session) {
  auto device = fixture_.find(session->deviceId());
  {
    std::lock_guard lock(threadsMutex_);
    // A session for an unknown device is closed without a log entry; one for a device that is off
    // the network is logged below as refused.
    if (stopped_ || !device) {
      session->close();
      return;
    }
  }
  if (device->offNetwork()) {
    log_.write(ordered_json{{"event", "session_refused"}, {"device", device->id()}, {"session", session->id()}});
    session->close();
    return;
  }
  log_.write(ordered_json{{"event", "session_open"}, {"device", device->id()}, {"session", session->id()},
                          {"connect_mode", session->connectMode()}, {"p2p_type", session->p2pType()}});
  battery_->activity(device->id());
  // Commands are read and handled on the session's I/O thread as they arrive.
  auto reader = std::make_shared<wire::CommandReader>();
  // The session holds this handler, so a strong pointer in it would be a cycle that keeps the
  // session alive.
  std::weak_ptr<p2p::DeviceSession> weak = session;
  session->setReceiveHandler(P2P_CHANNEL_COMMAND, [this, gate = gate_, weak, device, reader] {
    // All sessions lock the same mutex, so commands are handled one at a time across devices. A
    // handler that blocks holds up the other sessions and stop().
    std::lock_guard lock(gate->mutex);
    if (!gate->open) return;
    if (auto open = weak.lock()) serve(open, *device, *reader);
  });
  // The id is copied so that the end handler needs no pointer to the session.
  const uint64_t id = session->id();
  session->setEndHandler([this, gate = gate_, device, id] {
    std::lock_guard lock(gate->mutex);
    // A session that ends after the gate is closed leaves no entry, because log_ may be gone by
    // then.
    if (gate->open) log_.write(ordered_json{{"event", "session_close"}, {"device", device->id()}, {"session", id}});
  });
}

// Runs with the gate's mutex held. It reads until nothing is left, because one arrival may hold
// several messages, a part of one, or more than the buffer takes.
void Simulator::serve(const std::shared_ptr<p2p::DeviceSession>& session, Device& device,
                      wire::CommandReader& reader) {
  char buffer[64 * 1024];
  for (;;) {
    int size = sizeof buffer;
    session->read(P2P_CHANNEL_COMMAND, buffer, &size, 0);
    if (size <= 0) break;
    reader.feed(buffer, static_cast<std::size_t>(size));
    while (auto message = reader.next()) {
      battery_->activity(device.id());
      dispatcher_->handle(session, device, *message);
    }
    // Looked at after the inner loop, so messages the reader could still hand out are served
    // before the session is closed for a bad frame.
    if (reader.failed()) {
      log_.write(ordered_json{{"event", "bad_frame"}, {"device", device.id()}, {"session", session->id()}});
      session->close();
      return;
    }
  }
}

bool Simulator::controlLine(const std::string& line, std::string* error) {
  std::string why;
  if (const auto command = readControlLine(line, &why)) return control(*command, error);
  // No command could be read, so the entry has an empty "cmd" and no "seq".
  log_.write(ordered_json{{"event", "control"}, {"cmd", ""}, {"ok", false}, {"error", why}});
  if (error) *error = why;
  return false;
}

// The caller's error may be null, but runControl() writes through its pointer unchecked, so it
// gets the local text instead. "seq" is copied into the log as it came, which lets a reader of the
// log match the entry to its command.
bool Simulator::control(const ordered_json& command, std::string* error) {
  std::string why;
  const bool ok = runControl(command, &why);
  ordered_json entry{{"event", "control"}, {"cmd", controlName(command)}, {"ok", ok}};
  if (command.is_object() && command.contains("seq")) entry["seq"] = command.at("seq");
  if (!ok) entry["error"] = why;
  log_.write(entry);
  if (!ok && error) *error = why;
  return ok;
}

bool Simulator::runControl(const ordered_json& command, std::string* error) {
  // Must come first: the reads below use at() and get(), which throw on a missing member or a
  // wrong type.
  if (!checkControlMembers(command, error)) return false;
  const std::string cmd = command.at("cmd").get<std::string>();
  const std::string deviceId = command.value("device", "");
  // The link faults also name every device at once.
  if (cmd == "stall_link") {
    const std::string state = command.value("state", "");
    if (state != "stall" && state != "resume") {
      *error = "stall state must be stall or resume";
      return false;
    }
    return linkFaults_->stall(deviceId, state == "stall", error);
  }
  if (cmd == "drop_link") {
    if (!command.contains("ms")) {
      *error = "drop_link needs \"ms\"";
      return false;
    }
    return linkFaults_->drop(deviceId, std::chrono::milliseconds(command.at("ms").get<int64_t>()), error);
  }
  // From here on a command needs one device of the fixture. The link faults return before this
  // point, so the name they carry is judged by linkFaults_.
  auto device = fixture_.find(deviceId);
  if (!device) {
    *error = "unknown device \"" + deviceId + "\"";
    return false;
  }
  // The body comes from "values" if that is an object, else from "json", else from "text". For
  // example reply_id 24577 with values {"a":"1"} sends id 0x6001 with the text "var a=1;" and a
  // line end.
  if (cmd == "push") {
    Reply reply;
    reply.id = command.value("reply_id", 0u);
    if (command.contains("values") && command.at("values").is_object()) {
      ValueList values;
      for (const auto& [name, value] : command.at("values").items()) values.emplace_back(name, valueText(value));
      reply = Reply::values(reply.id, values);
    } else if (command.contains("json")) {
      reply = Reply::jsonObject(command.at("json"));
      // jsonObject() sets the id to 0, so the one asked for is put back.
      reply.id = command.value("reply_id", 0u);
    } else {
      reply.text = command.value("text", "");
    }
    // Set last because the branches above may replace the whole reply.
    reply.fragment = command.value("fragment", false);
    return dispatcher_->push(deviceId, reply);
  }
  if (cmd == "motion") {
    battery_->motion(deviceId);
    return true;
  }
  if (cmd == "close_sessions") {
    server_->closeSessions(deviceId);
    return true;
  }
  if (cmd == "set_wake_state") {
    const int state = wakeStateFromName(command.value("state", ""));
    if (state < 0) {
      *error = "unknown wake state";
      return false;
    }
    // The state is kept by the device, the server's entry and the battery logic, and all three are
    // told. This comes before the loop below, since the heart is built from the cameras' states.
    device->setWakeState(state);
    (void)server_->setWakeState(deviceId, state);  // the device is known: checked above
    battery_->wakeStateSet(deviceId, state);
    // An NVR tells its sessions with a heart when a channel camera's state changes.
    for (const auto& nvr : fixture_.devices)
      for (const auto& [chn, camera] : nvr->channels())
        if (camera == device) (void)dispatcher_->push(nvr->id(), nvr::heartReply(*nvr));
    return true;
  }
  if (cmd == "set_sound_type") {
    // The conditional gives a temporary, not a reference into the command; binding it to a const
    // reference keeps it alive to the end of the block.
    const auto& values = command.contains("values") ? command.at("values") : ordered_json::object();
    // A missing or non-integer type becomes -1, which is not in the table and so gets the same
    // error as an unsupported number.
    const int type = values.contains("type") && values.at("type").is_number_integer() ? values.at("type").get<int>() : -1;
    static const std::map<int, media::AudioCodec> kSoundTypes = {
        {6, media::AudioCodec::Adpcm}, {7, media::AudioCodec::Alaw}, {12, media::AudioCodec::Alaw16k}};
    const auto codec = kSoundTypes.find(type);
    if (codec == kSoundTypes.end()) {
      *error = "sound type must be 6, 7 or 12";
      return false;
    }
    media::SessionStreamer::setSoundTypeOf(deviceId, codec->second);
    return true;
  }
  // Unlike stall_link, this needs a known device, because it comes after the lookup.
  if (cmd == "stall_media") {
    const std::string state = command.value("state", "");
    if (state != "stall" && state != "resume") {
      *error = "stall state must be stall or resume";
      return false;
    }
    media::setMediaStalled(deviceId, state == "stall");
    return true;
  }
  if (cmd == "family_values") {
    log_.write(ordered_json{{"event", "family_values"}, {"device", deviceId}, {"values", detect::familyValuesOf(*device)}});
    return true;
  }
  if (cmd == "plan_fault") {
    if (detect::setPlanFault(*device, command.value("text", ""), command.value("state", ""))) return true;
    *error = "plan fault must be refuse, unanswered or none";
    return false;
  }
  if (cmd == "card_state") {
    const std::string state = command.value("state", "");
    // The state stays a one-character text: "5" passes, while "", "6" and "10" are refused.
    if (state.size() != 1 || state[0] < '0' || state[0] > '5') {
      *error = "card state must be one of 0 to 5";
      return false;
    }
    card::CardStore::of(*device)->setState(state);
    return true;
  }
  if (cmd == "firmware_fault") {
    const std::string state = command.value("state", "");
    if (state != "abandon" && state != "none") {
      *error = "firmware fault must be abandon or none";
      return false;
    }
    // "none" is stored like "abandon", so clearing the fault overwrites the value and does not
    // remove it.
    device->setFamilyValue("firmware/fault", state);
    return true;
  }
  if (cmd == "trans_fault") {
    if (setTransFault(*device, command.value("text", ""), command.value("state", ""))) return true;
    *error = "trans fault needs a \"cmd/command\" text and refuse, unanswered or none";
    return false;
  }
  *error = "unknown control command \"" + cmd + "\"";
  return false;
}

}  // namespace camsim
