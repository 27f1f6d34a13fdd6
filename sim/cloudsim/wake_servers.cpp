/*
 * Serves length-framed JSON over TCP from a master and one or more nodes for each of "wifi" and
 * "mobile". A client asks the master which node holds a device, then registers on that node to be
 * pushed the device's status events; cameras log in on nodes and report their status there. load
 * checks the fixture and builds the endpoints and records, and listen then binds the sockets and
 * starts the single thread that polls them and handles messages. control changes the same records
 * from the caller's thread, so one mutex guards records, connections and device links.
 */
#include "wake_servers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "sim/common/json_lines_log.h"
#include "sim/common/length_frames.h"
#include "wake_signature.h"

namespace cloudsim {

using Json = nlohmann::ordered_json;

namespace {

const char* const kServers[] = {"wifi", "mobile"};

// Status text of a "getStatus" answer -> the event pushed when a device enters it.
const std::map<std::string, std::string> kStatusEvents = {
    {"activation", "online"}, {"sleep", "sleep"}, {"ULPC", "ULPC"},           {"ULPC2", "ULPC2"},
    {"offline", "offline"},   {"LBS", "LBS"},     {"power_off", "power_off"}, {"AOV", "AOV"},
};

// Decides both when setStatus stores an offline time and when "getStatus" reports it.
bool hasOfflineTime(const std::string& status) { return status == "offline" || status == "LBS"; }

// Returns the listening socket, or -1 with *error set. With port 0 the kernel picks a free port,
// which getsockname reads back into *boundPort.
int listenOn(const std::string& address, int port, int* boundPort, std::string* error) {
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(static_cast<uint16_t>(port));
  if (inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1) {
    *error = "the wake-up servers take IPv4 addresses, not " + address;
    return -1;
  }
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  socklen_t size = sizeof where;
  // The chain stops at the first failure, so a failed socket call is caught here too, and only a
  // descriptor that was really opened gets closed.
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 || ::listen(fd, 64) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&where), &size) != 0) {
    *error = "cannot listen on " + address + ":" + std::to_string(port) + " for the wake-up servers";
    if (fd >= 0) ::close(fd);
    return -1;
  }
  *boundPort = ntohs(where.sin_port);
  return fd;
}

void sendAll(int fd, const std::string& bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error; without it SIGPIPE would by
    // default end the whole process. send may also take only part of the bytes, hence the loop.
    const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    // The descriptor stays open here: receive closes it once recv reports the end, so callers may
    // go on iterating over connections.
    if (n <= 0) return;
    at += static_cast<size_t>(n);
  }
}

}  // namespace

struct WakeServers::Impl {
  struct Endpoint {
    std::string server;
    int node = -1;  // -1: the master
    std::string name;
    std::vector<int> listenFds;
    int port = 0;
  };
  struct Connection {
    size_t endpoint = 0;
    sim::LengthFrameReader reader;
    bool registered = false;  // a client that sent "register"
    std::string device;       // a battery camera's link: its id
  };
  struct Record {
    std::string status = "offline";
    int64_t offlineTime = 0;
    // Always an existing node of the record's server: the fixture and "wake_move" check the range,
    // a login uses the node it arrived on, and the default 0 exists because each server has at
    // least one node. masterAnswer relies on this when it dereferences the node it finds.
    int node = 0;
  };
  using RecordKey = std::pair<std::string, std::string>;  // server, device id

  sim::JsonLinesLog* log = nullptr;
  std::string accessKey;
  std::string signingKey;
  std::string nodeIp;
  std::vector<Endpoint> endpoints;
  std::map<RecordKey, Record> records;
  std::map<int, Connection> connections;
  // Socket of the camera logged in under that id. A device without an entry is simulated from its
  // record alone.
  std::map<RecordKey, int> deviceLinks;
  std::mutex mutex;
  int wakePipe[2] = {-1, -1};
  std::atomic<bool> stopping{false};
  std::thread thread;


  ~Impl() {
    // The order matters: the flag is set before the write that ends the endless poll, and sockets
    // are closed only after the join, because the thread uses them until then. If listen failed
    // early, there is no thread to join and just the sockets opened so far are closed.
    stopping = true;
    if (wakePipe[1] >= 0) (void)!::write(wakePipe[1], "x", 1);
    if (thread.joinable()) thread.join();
    for (auto& endpoint : endpoints)
      for (int fd : endpoint.listenFds) ::close(fd);
    for (auto& [fd, connection] : connections) ::close(fd);
    for (int fd : wakePipe)
      if (fd >= 0) ::close(fd);
  }

  int nodeCount(const std::string& server) const {
    int count = 0;
    for (const auto& e : endpoints) count += e.server == server && e.node >= 0;
    return count;
  }

  const Endpoint* nodeEndpoint(const std::string& server, int node) const {
    for (const auto& e : endpoints)
      if (e.server == server && e.node == node) return &e;
    return nullptr;
  }

  // Throws on a bad section, which load turns into its error text. Endpoints are built before
  // devices are read, since checking a device's node needs nodeCount.
  void loadFixture(const Json& wakeup) {
    if (!wakeup.is_object()) throw std::runtime_error("\"wakeup\" must be an object");
    accessKey = wakeup.value("accessKey", "");
    signingKey = wakeup.value("signingKey", "");
    if (accessKey.empty() || signingKey.empty())
      throw std::runtime_error("\"wakeup\" needs \"accessKey\" and \"signingKey\"");
    const Json nodes = wakeup.value("nodes", Json::object());
    for (const char* server : kServers) {
      endpoints.push_back({server, -1, std::string(server) + "-master", {}, 0});
      // A server missing from "nodes" gets one node. {"wifi": 2} gives wifi-master, wifi-node0,
      // wifi-node1, mobile-master and mobile-node0, in that order.
      const int count = nodes.is_object() ? nodes.value(server, 1) : 1;
      if (count < 1 || count > 16) throw std::runtime_error("\"wakeup.nodes\" counts must be 1 to 16");
      for (int i = 0; i < count; ++i)
        endpoints.push_back({server, i, std::string(server) + "-node" + std::to_string(i), {}, 0});
    }
    for (const auto& device : wakeup.value("devices", Json::array())) {
      const std::string server = device.value("server", "wifi");
      const std::string did = device.value("did", "");
      Record record;
      record.status = device.value("status", "sleep");
      record.offlineTime = device.value("offlineTime", int64_t{0});
      record.node = device.value("node", 0);
      if (did.empty() || (server != "wifi" && server != "mobile") || !kStatusEvents.count(record.status) ||
          record.node < 0 || record.node >= nodeCount(server))
        throw std::runtime_error("a \"wakeup.devices\" entry needs \"did\", a server, a known status and node");
      // The key includes the server, so one id may exist on both; a repeated entry for the same
      // server and id replaces the earlier one.
      records[{server, did}] = record;
    }
  }

  // Needs at least one address; the first is also the "node_ip" given to clients. On failure the
  // sockets already bound stay in listenFds for the destructor to close.
  bool listen(const std::vector<std::string>& addresses, WakePorts ports, std::string* error) {
    nodeIp = addresses.front();
    for (auto& endpoint : endpoints) {
      const bool master = endpoint.node < 0;
      int port = master ? (endpoint.server == "wifi" ? ports.wifi : ports.mobile) : 0;
      for (const auto& address : addresses) {
        // port is both input and result, so a master gets the same number on every address. If it
        // starts as 0 and the first address is given 40001, the second is asked for 40001 as well.
        const int fd = listenOn(address, port, &port, error);
        if (fd < 0) return false;
        endpoint.listenFds.push_back(fd);
        if (!master) break;  // nodes listen on the first address only
      }
      endpoint.port = port;
    }
    if (::pipe2(wakePipe, O_CLOEXEC) != 0) {
      *error = "cannot make a pipe";
      return false;
    }
    // Started last, once every endpoint has its port and the pipe exists, because run reads them
    // from its first pass.
    thread = std::thread([this] { run(); });
    return true;
  }

  void run() {
    while (!stopping) {
      // Poll order is the pipe, then the listeners, then the connections. With two addresses and
      // one node per server, listenOwner is 0, 0, 1, 2, 2, 3, so entries 1 to 6 are listeners and
      // connections begin at 7.
      std::vector<pollfd> fds{{wakePipe[0], POLLIN, 0}};
      std::vector<size_t> listenOwner;
      {
        std::lock_guard lock(mutex);
        for (size_t i = 0; i < endpoints.size(); ++i)
          for (int fd : endpoints[i].listenFds) {
            fds.push_back({fd, POLLIN, 0});
            listenOwner.push_back(i);
          }
        for (const auto& [fd, connection] : connections) fds.push_back({fd, POLLIN, 0});
      }
      // Waits without the mutex, or control would block until some socket became active. The
      // copied descriptors stay valid meanwhile, as only this thread adds or closes connections.
      if (::poll(fds.data(), fds.size(), -1) < 0) continue;
      if (stopping) return;
      std::lock_guard lock(mutex);
      if (fds[0].revents) {
        char drain[64];
        (void)!::read(wakePipe[0], drain, sizeof drain);
      }
      for (size_t i = 1; i < fds.size(); ++i) {
        if (!fds[i].revents) continue;
        if (i - 1 < listenOwner.size()) {
          // Listeners precede connections in the list, so accepts happen before any close in the
          // same pass, and a new socket cannot take the number of an entry still to be handled.
          const int fd = ::accept4(fds[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
          if (fd >= 0) connections[fd].endpoint = listenOwner[i - 1];
        } else {
          receive(fds[i].fd);
        }
      }
    }
  }

  void drop(int fd) {
    const auto found = connections.find(fd);
    if (found == connections.end()) return;
    if (!found->second.device.empty()) {
      const auto& endpoint = endpoints[found->second.endpoint];
      const RecordKey key{endpoint.server, found->second.device};
      // When a camera has logged in again on a newer socket, the link belongs to that one and must
      // survive the closing of the old one.
      if (deviceLinks[key] == fd) deviceLinks.erase(key);
    }
    connections.erase(found);
    ::close(fd);
  }

  void receive(int fd) {
    char bytes[65536];
    const ssize_t n = ::recv(fd, bytes, sizeof bytes, 0);
    if (n <= 0) {
      drop(fd);
      return;
    }
    auto& connection = connections.at(fd);
    std::vector<std::string> texts;
    const bool ok = connection.reader.push(std::string_view(bytes, static_cast<size_t>(n)), &texts);
    // One read can complete several messages. Those finished before an oversized frame are still
    // handled, and the connection is dropped afterwards.
    for (const auto& text : texts) {
      if (!connections.count(fd)) return;
      handle(fd, text);
    }
    if (!ok) {
      log->write(Json{{"wake", endpoints[connection.endpoint].name}, {"event", "frame_too_large"}});
      drop(fd);
    }
  }

  void reply(int fd, const Json& message) { sendAll(fd, sim::lengthFrame(message.dump())); }

  void handle(int fd, const std::string& text) {
    Connection& connection = connections.at(fd);
    const Endpoint& endpoint = endpoints[connection.endpoint];
    // Parsing without exceptions yields a discarded value for bad JSON, which fails the is_object
    // test below and is logged instead of ending the thread.
    const Json message = Json::parse(text, nullptr, false);
    if (!message.is_object() || !message.contains("event") || !message.at("event").is_string()) {
      log->write(Json{{"wake", endpoint.name}, {"accepted", false}, {"reason", "not a message"}, {"text", text}});
      return;
    }
    const std::string event = message.at("event").get<std::string>();
    const std::string did = message.contains("did") && message.at("did").is_string() ? message.at("did").get<std::string>() : "";
    // Camera messages branch off here because the signature check below is for clients. Sent to a
    // master, the same events fall through to that check.
    if (endpoint.node >= 0 && (event == "deviceLogin" || event == "deviceStatus")) {
      log->write(Json{{"wake", endpoint.name}, {"from", "device"}, {"message", message}});
      deviceMessage(fd, endpoint, event, did, message);
      return;
    }
    if (endpoint.node >= 0 && event == "devicePowerMode") {  // told, not acted on
      log->write(Json{{"wake", endpoint.name}, {"from", "device"}, {"message", message}});
      return;
    }
    const bool accepted = wakeSignatureValid(message, accessKey, signingKey);
    Json entry{{"wake", endpoint.name}, {"from", "client"}, {"accepted", accepted}, {"message", message}};
    if (!accepted) entry["reason"] = "signature";
    log->write(entry);
    // The sender gets no answer and its connection stays open; the refusal shows only in the log
    // and on stderr.
    if (!accepted) {
      std::cerr << "cloudsim: " << endpoint.name << ": dropped a message with a bad signature\n";
      return;
    }
    if (endpoint.node < 0) {
      if (event == "getDeviceInfo") masterAnswer(fd, endpoint, did);
      return;
    }
    if (event == "register") {
      connection.registered = true;
      reply(fd, Json{{"event", "register"}, {"ret", 1}});
    } else if (event == "getStatus" && !did.empty()) {
      const auto record = records.find({endpoint.server, did});
      // An unknown device reads as "offline", without an "offlineTime". The lookup goes by server,
      // so any of its nodes can answer for a device.
      const std::string status = record == records.end() ? "offline" : record->second.status;
      Json answer{{"event", "getStatus"}, {"did", did}, {"status", status}};
      if (hasOfflineTime(status) && record != records.end()) answer["offlineTime"] = record->second.offlineTime;
      reply(fd, answer);
    } else if (event == "toDevice" && !did.empty() && message.value("cmd", "") == "wakeup") {
      // The answer goes out before any effect, and with ret 1 even for an unknown device, so a
      // registered client sees it ahead of the "online" event. With a camera linked, the record
      // stays unchanged until the camera reports its new status itself.
      reply(fd, Json{{"event", "toDevice"}, {"did", did}, {"ret", 1}});
      const auto link = deviceLinks.find({endpoint.server, did});
      if (link != deviceLinks.end())
        reply(link->second, Json{{"event", "wakeup"}, {"did", did}});
      else if (records.count({endpoint.server, did}))
        setStatus(endpoint.server, did, "activation", 0);  // no camera behind it: the node wakes it at once
    }
  }

  void masterAnswer(int fd, const Endpoint& master, const std::string& did) {
    const auto record = records.find({master.server, did});
    if (did.empty() || record == records.end()) {
      reply(fd, Json{{"event", "getDeviceInfo"}, {"ret", 0}, {"did", did}});
      return;
    }
    const Endpoint* node = nodeEndpoint(master.server, record->second.node);
    reply(fd, Json{{"event", "getDeviceInfo"}, {"ret", 1}, {"did", did}, {"node_ip", nodeIp}, {"node_port", node->port}});
  }

  void deviceMessage(int fd, const Endpoint& node, const std::string& event, const std::string& did, const Json& message) {
    const std::string status = message.value("status", "");
    // An unknown status discards the whole message, so such a login creates no link either.
    if (did.empty() || !kStatusEvents.count(status)) return;
    if (event == "deviceLogin") {
      connections.at(fd).device = did;
      deviceLinks[{node.server, did}] = fd;
      // A first login places the device on this node. One already on record keeps its recorded
      // node, and its events go to clients there.
      if (!records.count({node.server, did})) records[{node.server, did}].node = node.node;
    } else if (connections.at(fd).device != did) {
      return;  // a link reports only its own device
    }
    setStatus(node.server, did, status, message.value("offlineTime", int64_t{0}));
  }

  // Stores the status and pushes its event to the clients registered on the device's node.
  void setStatus(const std::string& server, const std::string& did, const std::string& status, int64_t offlineTime) {
    // The caller must hold the mutex. An unknown device gets a new record on node 0.
    Record& record = records[{server, did}];
    record.status = status;
    if (hasOfflineTime(status)) record.offlineTime = offlineTime;
    // The pushed name can differ from the status: "activation" goes out as "online". Storing the
    // same status again pushes the event again.
    const Json event{{"event", kStatusEvents.at(status)}, {"did", did}};
    for (const auto& [fd, connection] : connections) {
      const Endpoint& endpoint = endpoints[connection.endpoint];
      if (connection.registered && endpoint.server == server && endpoint.node == record.node) {
        log->write(Json{{"wake", endpoint.name}, {"to", "client"}, {"message", event}});
        reply(fd, event);
      }
    }
  }

  // False means the command is not one of these two; true means it was taken, even if it failed,
  // in which case *error is set.
  bool control(const Json& command, std::string* error) {
    const std::string cmd = command.value("cmd", "");
    if (cmd != "wake_state" && cmd != "wake_move") return false;
    const std::string server = command.value("server", "wifi");
    const std::string did = command.value("device", "");
    std::lock_guard lock(mutex);
    if (did.empty() || (server != "wifi" && server != "mobile")) {
      *error = "a wake-up command needs \"device\" and a \"server\" of \"wifi\" or \"mobile\"";
      return true;
    }
    if (cmd == "wake_move") {
      const int node = command.value("node", -1);
      if (node < 0 || node >= nodeCount(server)) {
        *error = "no such node";
        return true;
      }
      // Moves the record without pushing an event. A device not yet known is created as "offline"
      // on that node.
      records[{server, did}].node = node;
      return true;
    }
    const std::string status = command.value("status", "");
    if (!kStatusEvents.count(status)) {
      *error = "unknown status \"" + status + "\"";
      return true;
    }
    setStatus(server, did, status, command.value("offlineTime", int64_t{0}));
    return true;
  }
};

WakeServers::WakeServers(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is complete, as deleting it through the unique_ptr requires.
WakeServers::~WakeServers() = default;

std::unique_ptr<WakeServers> WakeServers::load(const std::filesystem::path& fixtureFile, std::string* error) {
  std::ifstream in(fixtureFile);
  const Json fixture = Json::parse(in, nullptr, false);
  // A null result with *error untouched means there are no wake-up servers to run, which includes
  // a file that does not parse; a bad section also returns null but fills *error.
  if (!fixture.is_object() || !fixture.contains("wakeup")) return nullptr;
  auto impl = std::make_unique<Impl>();
  try {
    impl->loadFixture(fixture.at("wakeup"));
  } catch (const std::exception& e) {
    *error = std::string("fixture: wakeup: ") + e.what();
    return nullptr;
  }
  return std::unique_ptr<WakeServers>(new WakeServers(std::move(impl)));
}

bool WakeServers::listen(const std::vector<std::string>& addresses, WakePorts ports, sim::JsonLinesLog& log,
                         std::string* error) {
  // Set before the thread starts, which writes through this pointer; the log must therefore
  // outlive this object.
  impl_->log = &log;
  return impl_->listen(addresses, ports, error);
}

// Ports are 0 until listen has bound them. Endpoints are stored in node order, so "nodes"[i] is
// the port of node i.
nlohmann::json WakeServers::ports() const {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& endpoint : impl_->endpoints) {
    auto& server = out[endpoint.server];
    if (endpoint.node < 0)
      server["master"] = endpoint.port;
    else
      server["nodes"].push_back(endpoint.port);
  }
  return out;
}

bool WakeServers::control(const Json& command, std::string* error) { return impl_->control(command, error); }

}  // namespace cloudsim
