#include "simulator.h"

#include "byte_order_le.h"
#include "control_line.h"
#include "p2p/command_wire.h"

namespace camsim {

using nlohmann::ordered_json;
namespace wire = p2p::wire;

Simulator::Simulator(Fixture fixture, const std::filesystem::path& logPath)
    : _fixture(std::move(fixture)), _log(logPath) {
  _dispatcher = std::make_unique<Dispatcher>(_fixture, _log, [this](const std::string& deviceId) {
    return _server ? _server->sessions(deviceId) : std::vector<std::shared_ptr<p2p::DeviceSession>>{};
  });
}

std::unique_ptr<Simulator> Simulator::start(Fixture fixture, const std::string& listenAddress,
                                            const std::filesystem::path& logPath, std::string* error) {
  std::unique_ptr<Simulator> simulator(new Simulator(std::move(fixture), logPath));
  if (!logPath.empty() && !simulator->_log.isOpen()) {
    if (error) *error = "cannot write the log " + logPath.string();
    return nullptr;
  }
  Simulator* raw = simulator.get();
  simulator->_server =
      p2p::DeviceServer::start(listenAddress, [raw](std::shared_ptr<p2p::DeviceSession> s) { raw->accept(std::move(s)); }, error);
  if (!simulator->_server) return nullptr;
  for (const auto& device : simulator->_fixture.devices) {
    const auto& c = device->config();
    p2p::DeviceEntry entry;
    entry.wakeState = c.wakeState;
    entry.maxSessions = c.maxSessions;
    entry.refuse = c.refuse;
    entry.connectDelayMs = c.connectDelayMs;
    entry.lastContact = c.lastContact;
    simulator->_server->setDevice(device->id(), entry);
  }
  try {
    simulator->_battery = std::make_unique<BatteryLife>(simulator->_fixture, *simulator->_server, simulator->_log);
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return nullptr;
  }
  return simulator;
}

Simulator::~Simulator() { stop(); }

void Simulator::stop() {
  {
    std::lock_guard lock(_threadsMutex);
    if (_stopped) return;
    _stopped = true;
  }
  if (_battery) _battery->stop();
  if (_server) _server->stop();  // closes every session, so the session threads end
  std::list<SessionThread> threads;
  {
    std::lock_guard lock(_threadsMutex);
    threads.swap(_threads);
  }
  for (auto& t : threads) t.thread.join();
}

void Simulator::accept(std::shared_ptr<p2p::DeviceSession> session) {
  auto device = _fixture.find(session->deviceId());
  std::lock_guard lock(_threadsMutex);
  if (_stopped || !device) {
    session->close();
    return;
  }
  for (auto it = _threads.begin(); it != _threads.end();) {
    if (it->done->load()) {
      it->thread.join();
      it = _threads.erase(it);
    } else {
      ++it;
    }
  }
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([this, session, device, done] {
    serve(session, device);
    done->store(true);
  });
  _threads.push_back({std::move(thread), done});
}

void Simulator::serve(const std::shared_ptr<p2p::DeviceSession>& session, const std::shared_ptr<Device>& device) {
  _log.write(ordered_json{{"event", "session_open"}, {"device", device->id()}, {"session", session->id()}});
  _battery->activity(device->id());
  for (;;) {
    char head[wire::kCommandHeadSize];
    int size = sizeof head;
    if (session->read(P2P_CHANNEL_COMMAND, head, &size, -1) != P2P_OK) break;
    const uint32_t length = readLe32(head + 8);
    if (readLe32(head) != wire::kCommandMagic || length > wire::kMaxCommandPayload) {
      _log.write(ordered_json{{"event", "bad_frame"}, {"device", device->id()}, {"session", session->id()}});
      session->close();
      break;
    }
    wire::CommandMessage message{readLe32(head + 4), std::string(length, '\0')};
    size = static_cast<int>(length);
    if (length > 0 && session->read(P2P_CHANNEL_COMMAND, message.payload.data(), &size, -1) != P2P_OK) break;
    _battery->activity(device->id());
    _dispatcher->handle(session, *device, message);
  }
  _log.write(ordered_json{{"event", "session_close"}, {"device", device->id()}, {"session", session->id()}});
}

bool Simulator::controlLine(const std::string& line, std::string* error) {
  std::string why;
  if (const auto command = readControlLine(line, &why)) return control(*command, error);
  _log.write(ordered_json{{"event", "control"}, {"cmd", ""}, {"ok", false}, {"error", why}});
  if (error) *error = why;
  return false;
}

bool Simulator::control(const ordered_json& command, std::string* error) {
  std::string why;
  const bool ok = runControl(command, &why);
  ordered_json entry{{"event", "control"}, {"cmd", controlName(command)}, {"ok", ok}};
  if (command.is_object() && command.contains("seq")) entry["seq"] = command.at("seq");
  if (!ok) entry["error"] = why;
  _log.write(entry);
  if (!ok && error) *error = why;
  return ok;
}

bool Simulator::runControl(const ordered_json& command, std::string* error) {
  if (!checkControlMembers(command, error)) return false;
  const std::string cmd = command.at("cmd").get<std::string>();
  const std::string deviceId = command.value("device", "");
  auto device = _fixture.find(deviceId);
  if (!device) {
    *error = "unknown device \"" + deviceId + "\"";
    return false;
  }
  if (cmd == "push") {
    Reply reply;
    reply.id = command.value("reply_id", 0u);
    if (command.contains("values") && command.at("values").is_object()) {
      ValueList values;
      for (const auto& [name, value] : command.at("values").items()) values.emplace_back(name, valueText(value));
      reply = Reply::values(reply.id, values);
    } else if (command.contains("json")) {
      reply = Reply::jsonObject(command.at("json"));
      reply.id = command.value("reply_id", 0u);
    } else {
      reply.text = command.value("text", "");
    }
    reply.fragment = command.value("fragment", false);
    return _dispatcher->push(deviceId, reply);
  }
  if (cmd == "close_sessions") {
    _server->closeSessions(deviceId);
    return true;
  }
  if (cmd == "set_wake_state") {
    const int state = wakeStateFromName(command.value("state", ""));
    if (state < 0) {
      *error = "unknown wake state";
      return false;
    }
    device->setWakeState(state);
    (void)_server->setWakeState(deviceId, state);  // the device is known: checked above
    _battery->wakeStateSet(deviceId, state);
    return true;
  }
  *error = "unknown control command \"" + cmd + "\"";
  return false;
}

}  // namespace camsim
