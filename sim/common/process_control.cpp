/*
 * Keeps stop signals for one waiting thread while another reads commands from standard input.
 */
#include "process_control.h"

#include <csignal>
#include <iostream>
#include <thread>

namespace sim {

sigset_t blockStopSignals() {
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Threads inherit the mask at creation, and sigwait needs the signals blocked beforehand.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  return stopSignals;
}

void waitForStopSignal(const sigset_t& stopSignals) {
  int signal = 0;
  sigwait(&stopSignals, &signal);
}

void readControlLinesInBackground(std::function<void(const std::string& line)> handle) {
  // The thread owns the handler because it outlives this call; the handler runs on that thread.
  std::thread([handle = std::move(handle)] {
    std::string line;
    while (std::getline(std::cin, line)) {
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      handle(line);
    }
  }).detach();
}

}  // namespace sim
