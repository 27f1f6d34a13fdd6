// cloudsim: the simulated cloud over HTTPS on loopback addresses until SIGINT or
// SIGTERM. Control commands come as JSON lines on standard input (docs/cloudsim.md).
#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "cloud_server.h"
#include "command_line.h"
#include "sim/common/option_pairs.h"
#include "sim/common/process_control.h"
#include "sim/common/ready_file.h"

namespace {

constexpr const char* kUsage =
    "usage: cloudsim --fixture FILE --cert PEM --key PEM [--listen 127.0.0.1]... [--port 0]"
    " [--log FILE] [--ready-file FILE] [--http-port N]\n";

void control(cloudsim::CloudState* state, const std::string& line) {
  const auto command = cloudsim::Json::parse(line, nullptr, false);
  if (command.is_object() && command.value("cmd", "") == "set_delay" && command.contains("path") &&
      command["path"].is_string() && command.contains("ms") && command["ms"].is_number_integer()) {
    state->setDelay(command["path"].get<std::string>(), command["ms"].get<int>());
    std::cout << "ok" << std::endl;
  } else if (command.is_object() && command.value("cmd", "") == "set_status" && command.contains("path") &&
             command["path"].is_string() && command.contains("status") && command["status"].is_number_integer()) {
    state->forceAnswer(command["path"].get<std::string>(), command["status"].get<int>(),
                       command.value("body", cloudsim::Json::object()));
    std::cout << "ok" << std::endl;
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
  try {
    state = cloudsim::CloudState::fromFile(commandLine->fixture);
  } catch (const std::exception& e) {
    std::cerr << "cloudsim: " << e.what() << '\n';
    return 2;
  }
  auto server = cloudsim::CloudServer::start(state, *commandLine, &error);
  if (!server) {
    std::cerr << "cloudsim: " << error << '\n';
    return 1;
  }
  const nlohmann::json ready{{"port", server->port()}, {"pid", static_cast<int>(::getpid())}};
  if (!sim::writeReadyFileIfAsked("cloudsim", commandLine->readyFile, ready)) return 1;
  if (server->httpPort() > 0) std::cout << "cloudsim plain HTTP on port " << server->httpPort() << std::endl;
  std::cout << "cloudsim listening on port " << server->port() << std::endl;

  sim::readControlLinesInBackground([&state](const std::string& line) { control(&state, line); });
  sim::waitForStopSignal(stopSignals);
  // Every log line is already on disk; idle keep-alive connections are not waited for.
  std::_Exit(0);
}
