// camsim: serves the devices of a fixture until SIGINT or SIGTERM. Control commands
// come as JSON lines on standard input (docs/camsim.md).
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <thread>

#include "command_line.h"
#include "simulator.h"
#include "sim/common/ready_file.h"

namespace {

void readControlLines(camsim::Simulator* simulator) {
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    auto command = nlohmann::ordered_json::parse(line, nullptr, false);
    std::string error;
    if (command.is_discarded()) command = nlohmann::ordered_json{{"cmd", "not JSON"}};
    if (!simulator->control(command, &error)) std::cerr << "camsim: control: " << error << '\n';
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
  const auto commandLine = camsim::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), &error);
  if (!commandLine) {
    std::cerr << "camsim: " << error
              << "\nusage: camsim --fixture FILE [--listen 127.0.0.1:0] [--log FILE] [--ready-file FILE]\n";
    return 2;
  }
  camsim::Fixture fixture;
  try {
    fixture = camsim::loadFixtureFile(commandLine->fixture);
  } catch (const std::exception& e) {
    std::cerr << "camsim: " << e.what() << '\n';
    return 2;
  }
  auto simulator = camsim::Simulator::start(std::move(fixture), commandLine->listen, commandLine->log, &error);
  if (!simulator) {
    std::cerr << "camsim: " << error << '\n';
    return 1;
  }
  const nlohmann::json ready{{"init_string", simulator->initString()},
                             {"port", simulator->port()},
                             {"pid", static_cast<int>(::getpid())}};
  if (!commandLine->readyFile.empty() && !sim::writeReadyFile(commandLine->readyFile, ready)) {
    std::cerr << "camsim: cannot write " << commandLine->readyFile << '\n';
    return 1;
  }
  std::cout << "camsim listening on " << simulator->initString() << std::endl;

  // Ends by itself at the end of input; the process goes on serving.
  std::thread(readControlLines, simulator.get()).detach();
  int signal = 0;
  sigwait(&stopSignals, &signal);
  simulator->stop();
  // The control reader may still block on input: end without unwinding it.
  std::cout.flush();
  std::_Exit(0);
}
