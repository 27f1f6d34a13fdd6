// The talk channel of an NVR session: {"live_talk":{"start":1,"chn":n}} opens it for
// a channel that streams on the session, {"live_talk":{"start":0,"chn":n}} closes the
// open one. While a channel is open, every talk packet that arrives on P2P channel 3
// is logged ("talk", with "chn"); packets while none is open are dropped unlogged.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace p2p {
class DeviceSession;
}

namespace camsim::media {

class NvrTalk : public std::enable_shared_from_this<NvrTalk> {
 public:
  // The session's talk channel, made (and its reader started) on first use.
  static std::shared_ptr<NvrTalk> of(const std::shared_ptr<p2p::DeviceSession>& session, const std::string& nvrId);

  void open(int chn);
  // The channel that was open, if any.
  std::optional<int> close();
  std::optional<int> channel();

  NvrTalk(std::shared_ptr<p2p::DeviceSession> session, std::string nvrId);

 private:
  void readLoop();

  std::shared_ptr<p2p::DeviceSession> session_;
  std::string nvrId_;
  std::mutex mutex_;
  std::optional<int> channel_;
};

}  // namespace camsim::media
