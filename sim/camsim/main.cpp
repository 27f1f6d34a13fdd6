// camsim: serves the devices of a fixture until SIGINT or SIGTERM. Control commands
// come as JSON lines on standard input (docs/camsim.md).
#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "command_line.h"
#include "simulator.h"
#include "sim/common/option_pairs.h"
#include "sim/common/process_control.h"
#include "sim/common/ready_file.h"

namespace {

constexpr const char* kUsage =
    "usage: camsim --fixture FILE [--listen 127.0.0.1:0] [--log FILE] [--ready-file FILE]\n"
    "              [--ap-listen 127.0.0.1:0] [--lan-listen 127.0.0.1:0]\n";

// A failed command is only reported on standard error; serving goes on and the next line is still
// read.
void control(camsim::Simulator* simulator, const std::string& line) {
  std::string error;
  if (!simulator->controlLine(line, &error)) std::cerr << "camsim: control: " << error << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before any thread is started, because new threads inherit the signal mask; the returned
  // set is what the wait at the end uses.
  const sigset_t stopSignals = sim::blockStopSignals();

  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (sim::asksForHelp(arguments)) {
    std::cout << kUsage;
    return 0;
  }
  std::string error;
  const auto commandLine = camsim::parseCommandLine(arguments, &error);
  if (!commandLine) {
    std::cerr << "camsim: " << error << '\n' << kUsage;
    // Exit code 2 means a bad command line or fixture, 1 a failure to start serving.
    return 2;
  }
  camsim::Fixture fixture;
  try {
    fixture = camsim::loadFixtureFile(commandLine->fixture);
  } catch (const std::exception& e) {
    std::cerr << "camsim: " << e.what() << '\n';
    return 2;
  }
  // The fixture is moved into the simulator and must not be used after this.
  auto simulator = camsim::Simulator::start(std::move(fixture), commandLine->listen, commandLine->log, &error);
  if (!simulator) {
    std::cerr << "camsim: " << error << '\n';
    return 1;
  }
  nlohmann::json ready{{"init_string", simulator->initString()},
                       {"port", simulator->port()},
                       {"pid", static_cast<int>(::getpid())}};
  if (!commandLine->apListen.empty()) {
    const uint16_t apPort = simulator->startAccessPoint(commandLine->apListen, &error);
    // Port 0 signals failure here, as a successful start reports the port actually bound.
    if (apPort == 0) {
      std::cerr << "camsim: " << error << '\n';
      return 1;
    }
    ready["ap_port"] = apPort;
  }
  if (!commandLine->lanListen.empty()) {
    const uint16_t lanPort = simulator->startLanResponder(commandLine->lanListen, &error);
    if (lanPort == 0) {
      std::cerr << "camsim: " << error << '\n';
      return 1;
    }
    ready["lan_port"] = lanPort;
  }
  // Written only once every requested listener is up, so whoever waits for the file can connect to
  // the ports it names.
  if (!sim::writeReadyFileIfAsked("camsim", commandLine->readyFile, ready)) return 1;
  std::cout << "camsim listening on " << simulator->initString() << std::endl;

  // Ends by itself at the end of input; the process goes on serving.
  sim::readControlLinesInBackground([simulator = simulator.get()](const std::string& line) { control(simulator, line); });
  sim::waitForStopSignal(stopSignals);
  simulator->stop();
  // The control reader may still block on input: end without unwinding it.
  std::cout.flush();
  // Runs no destructors or exit handlers, hence the explicit stop and flush before it.
  std::_Exit(0);
}
