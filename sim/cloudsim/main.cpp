// cloudsim: the simulated cloud over HTTPS on loopback addresses until SIGINT or
// SIGTERM. Control commands come as JSON lines on standard input (docs/cloudsim.md).
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>

#include "cloud_server.h"
#include "command_line.h"
#include "mqtt_side.h"
#include "routes.h"
#include "peer_routes.h"
#include "sim/common/json_checks.h"
#include "sim/common/option_pairs.h"
#include "sim/common/process_control.h"
#include "sim/common/ready_file.h"
#include "wake_servers.h"

namespace {

constexpr const char* kUsage =
    "usage: cloudsim --fixture FILE --cert PEM --key PEM [--listen 127.0.0.1]... [--port 0]"
    " [--log FILE] [--ready-file FILE] [--http-port N]"
    " [--wake-wifi-port 0] [--wake-mobile-port 0]"
    " [--mqtt-broker 127.0.0.1:PORT --mqtt-ca PEM --mqtt-password-file FILE [--mqtt-user cloudsim]]\n";

void runControl(cloudsim::CloudState* state, cloudsim::WakeServers* wake, cloudsim::PeerState* peers,
                const cloudsim::Json& command, const std::string& line);

// The MQTT side, when cloudsim was given a broker.
std::unique_ptr<cloudsim::MqttSide> mqttSide;

// A control line of the wrong shape gets an error line; cloudsim goes on.
void control(cloudsim::CloudState* state, cloudsim::WakeServers* wake, cloudsim::PeerState* peers,
             const std::string& line) {
  if (!sim::jsonDepthWithin(line, sim::kMaxJsonDepth)) {
    std::cerr << "cloudsim: control: nested too deep\n";
    return;
  }
  try {
    runControl(state, wake, peers, cloudsim::Json::parse(line, nullptr, false), line);
  } catch (const std::exception& error) {
    std::cerr << "cloudsim: control: bad line: " << error.what() << '\n';
  }
}

void runControl(cloudsim::CloudState* state, cloudsim::WakeServers* wake, cloudsim::PeerState* peers,
                const cloudsim::Json& command, const std::string& line) {
  // A control line of the wrong shape is refused, never thrown on.
  const bool named = command.is_object() && command.contains("cmd") && command["cmd"].is_string();
  if (named && command["cmd"] == "set_delay" && command.contains("path") &&
      command["path"].is_string() && command.contains("ms") && command["ms"].is_number_integer()) {
    state->setDelay(command["path"].get<std::string>(), command["ms"].get<int>());
    std::cout << "ok" << std::endl;
  } else if (named && command["cmd"] == "set_status" && command.contains("path") &&
             command["path"].is_string() && command.contains("status") && command["status"].is_number_integer()) {
    const cloudsim::Json times = command.value("times", cloudsim::Json(0));
    const cloudsim::Json after = command.value("after", cloudsim::Json(0));
    state->forceAnswer(command["path"].get<std::string>(), command["status"].get<int>(),
                       command.value("body", cloudsim::Json::object()),
                       times.is_number_integer() ? times.get<int>() : 0,
                       after.is_number_integer() ? after.get<int>() : 0);
    std::cout << "ok" << std::endl;
  } else if (named && command["cmd"] == "set_init_string" && command.contains("group") &&
             command["group"].is_string() && command.contains("value") && command["value"].is_string()) {
    state->setInitString(command["group"].get<std::string>(), command["value"].get<std::string>());
    std::cout << "ok" << std::endl;
  } else if (cloudsim::messageControl(*state, command)) {
    std::cout << "ok" << std::endl;
  } else if (cloudsim::accountControl(*state, command)) {
    std::cout << "ok" << std::endl;
  } else if (cloudsim::peerControl(*peers, command)) {
    std::cout << "ok" << std::endl;
  } else if (std::string error; mqttSide && mqttSide->control(command, &error)) {
    if (error.empty())
      std::cout << "ok" << std::endl;
    else
      std::cerr << "cloudsim: control: " << error << '\n';
  } else if (std::string error; wake && wake->control(command, &error)) {
    if (error.empty())
      std::cout << "ok" << std::endl;
    else
      std::cerr << "cloudsim: control: " << error << '\n';
  } else {
    std::cerr << "cloudsim: control: unknown command: " << line << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) {
  const sigset_t stopSignals = sim::blockStopSignals();

  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (sim::asksForHelp(arguments)) {
    std::cout << kUsage;
    return 0;
  }
  std::string error;
  const auto commandLine = cloudsim::parseCommandLine(arguments, &error);
  if (!commandLine) {
    std::cerr << "cloudsim: " << error << '\n' << kUsage;
    return 2;
  }
  cloudsim::CloudState state;
  std::unique_ptr<cloudsim::PeerState> peers;
  try {
    state = cloudsim::CloudState::fromFile(commandLine->fixture);
    peers = std::make_unique<cloudsim::PeerState>(state.fixture());
  } catch (const std::exception& e) {
    std::cerr << "cloudsim: " << e.what() << '\n';
    return 2;
  }
  auto wake = cloudsim::WakeServers::load(commandLine->fixture, &error);
  if (!wake && !error.empty()) {
    std::cerr << "cloudsim: " << error << '\n';
    return 2;
  }
  auto server = cloudsim::CloudServer::start(state, *peers, *commandLine, &error);
  if (!server) {
    std::cerr << "cloudsim: " << error << '\n';
    return 1;
  }
  if (wake && !wake->listen(commandLine->listen, {commandLine->wakeWifiPort, commandLine->wakeMobilePort},
                            server->log(), &error)) {
    std::cerr << "cloudsim: " << error << '\n';
    std::_Exit(1);  // the HTTPS servers' threads are not waited for
  }
  if (!commandLine->mqttBroker.empty()) {
    cloudsim::MqttSideOptions mqtt;
    std::ifstream passwordFile(commandLine->mqttPasswordFile);
    std::getline(passwordFile, mqtt.password);
    mqtt.caFile = commandLine->mqttCa.string();
    mqtt.user = commandLine->mqttUser;
    if (!cloudsim::parseBrokerAddress(commandLine->mqttBroker, &mqtt.host, &mqtt.port)) {
      std::cerr << "cloudsim: --mqtt-broker needs a loopback host:port\n";
      std::_Exit(2);
    }
    mqttSide = cloudsim::MqttSide::start(mqtt, state.fixture(), &error);
    if (!mqttSide) {
      std::cerr << "cloudsim: " << error << '\n';
      std::_Exit(1);
    }
  }
  nlohmann::json ready{{"port", server->port()}, {"pid", static_cast<int>(::getpid())}};
  if (wake) ready["wakeup"] = wake->ports();
  if (mqttSide) ready["mqtt"] = mqttSide->address();
  if (server->probePort() > 0) ready["probe_port"] = server->probePort();
  if (server->httpPort() > 0) ready["http_port"] = server->httpPort();
  if (!sim::writeReadyFileIfAsked("cloudsim", commandLine->readyFile, ready)) return 1;
  if (server->httpPort() > 0) std::cout << "cloudsim plain HTTP on port " << server->httpPort() << std::endl;
  std::cout << "cloudsim listening on port " << server->port() << std::endl;

  sim::readControlLinesInBackground(
      [&state, &wake, &peers](const std::string& line) { control(&state, wake.get(), peers.get(), line); });
  sim::waitForStopSignal(stopSignals);
  // Every log line is already on disk; idle keep-alive connections are not waited for.
  std::_Exit(0);
}
