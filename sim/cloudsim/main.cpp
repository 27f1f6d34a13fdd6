// cloudsim: the simulated cloud over HTTPS on loopback addresses until SIGINT or
// SIGTERM. Control commands come as JSON lines on standard input (docs/cloudsim.md).
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "cloud_server.h"
#include "command_line.h"
#include "sim/common/ready_file.h"

namespace {

void readControlLines(cloudsim::CloudState* state) {
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    const auto command = cloudsim::Json::parse(line, nullptr, false);
    if (command.is_object() && command.value("cmd", "") == "set_delay" && command.contains("path") &&
        command["path"].is_string() && command.contains("ms") && command["ms"].is_number_integer()) {
      state->setDelay(command["path"].get<std::string>(), command["ms"].get<int>());
      std::cout << "ok" << std::endl;
    } else {
      std::cerr << "cloudsim: control: unknown command: " << line << '\n';
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Block the stop signals in every thread; the main thread waits for them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  std::string error;
  const auto commandLine = cloudsim::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), &error);
  if (!commandLine) {
    std::cerr << "cloudsim: " << error
              << "\nusage: cloudsim --fixture FILE --cert PEM --key PEM [--listen 127.0.0.1]... [--port 0]"
                 " [--log FILE] [--ready-file FILE]\n";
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
  if (!commandLine->readyFile.empty() && !sim::writeReadyFile(commandLine->readyFile, ready)) {
    std::cerr << "cloudsim: cannot write " << commandLine->readyFile << '\n';
    return 1;
  }
  std::cout << "cloudsim listening on port " << server->port() << std::endl;

  std::thread(readControlLines, &state).detach();
  int signal = 0;
  sigwait(&stopSignals, &signal);
  // Every log line is already on disk; idle keep-alive connections are not waited for.
  std::_Exit(0);
}
