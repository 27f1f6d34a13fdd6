#include "logging/p2p_log.h"

#include "logging/kq_log_native.h"

namespace {

// The native P2P log file as the app knows it: never set.
const std::optional<std::filesystem::path> kP2pLogFile;

}  // namespace

void P2pLog::fileResetNow(std::function<void()> done) {
  kqlog_native::invoke("kq_p2p_file_reset", [done = std::move(done)]() mutable {
    kqlog_native::invoke("kq_p2p_file_flash", std::move(done));
  });
}

void P2pLog::getLogFile(std::function<void(std::optional<std::filesystem::path>)> done) {
  kqlog_native::invoke("kq_p2p_file_flash", [done = std::move(done)] {
    if (done) done(kP2pLogFile);
  });
}
