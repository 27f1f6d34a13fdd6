// Starts a real mosquitto broker for a test: TLS on a loopback port with the test CA's
// server certificate (the one the cloudsim fixture makes), a password file made with
// mosquitto_passwd for the given accounts, the ACL "pattern readwrite app/%u/#" (plus
// full access under "app/#" for the cloud's own user), and a second listener standing
// for the test broker. mosquitto cannot listen on port 0 and report the port, so the
// fixture holds two ports of its own (ReservedPort) for its whole life and mosquitto
// listens on them; it can stop and start again on the same ports. Needs a Qt
// application object.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "reserved_port.h"

class QProcess;
class QTemporaryDir;

namespace testsupport {

class MosquittoFixture {
 public:
  struct Account {
    std::string user;
    std::string password;
  };
  struct Options {
    std::vector<Account> accounts;
    // The user with access to every account's topics (cloudsim's own).
    Account cloudUser{"cloudsim", "cloudsim-broker-pass"};
    // PEM files: the CA, the server certificate (SAN 127.0.0.1) and its key.
    std::filesystem::path caFile;
    std::filesystem::path certificate;
    std::filesystem::path privateKey;
    // The broker keeps every message waiting for a client that is behind (a million
    // past the ones in flight, no byte limit): it drops none, so what a client misses
    // is its own. Otherwise mosquitto's defaults (1,000 messages past the ones
    // in flight; the rest dropped, logged "Outgoing messages are being dropped").
    bool unboundedQueues = false;
  };

  explicit MosquittoFixture(Options options);
  ~MosquittoFixture();
  MosquittoFixture(const MosquittoFixture&) = delete;
  MosquittoFixture& operator=(const MosquittoFixture&) = delete;

  bool started() const { return running_; }
  const std::string& error() const { return error_; }
  int port() const { return port_.port(); }
  int testPort() const { return testPort_.port(); }
  const Options& options() const { return options_; }

  // Stops the broker (by its PID) / starts it again on the same ports (false, with
  // error(), when it did not come up listening on both).
  void stop();
  bool start();
  // Stops the broker by a signal (SIGSTOP: its connections stay open, nothing is read or
  // answered), returning once it stands still (false when it did not within 5 s) / lets
  // it go on (SIGCONT).
  bool pause();
  void resume();
  // The broker's log so far.
  std::string log() const;
  // Waits (running the event loop) until the log holds `text`.
  bool waitForLog(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

 private:
  bool writePasswords();
  void writeConfiguration();

  Options options_;
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<QProcess> process_;
  ReservedPort port_;
  ReservedPort testPort_;
  bool running_ = false;
  std::string error_;
};

}  // namespace testsupport
