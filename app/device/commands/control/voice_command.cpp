#include "device/commands/control/voice_command.h"

#include <QCoroTask>
#include <memory>

#include "core/coro.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/command_request.h"
#include "device/commands/status_command.h"
#include "device/p2p_device/p2p_command.h"
#include "platform/shared_reply.h"

namespace device {
namespace {

constexpr std::chrono::seconds kRepeatWait{3};
constexpr int kWritesInAll = 4;

using WriteAnswer = std::shared_ptr<platform::SharedReply<bool>>;

struct WriteState {
  WriteAnswer first = std::make_shared<platform::SharedReply<bool>>();
  bool wrote = false;
};

QCoro::Task<bool> writeOnce(QPointer<CameraDevice> device, std::string text, std::shared_ptr<WriteState> state) {
  bool ok = false;
  if (device) {
    auto writing = device->writeCgi(std::move(text));
    ok = co_await std::move(writing);
  }
  state->wrote = ok;
  state->first->set(ok);  // only the first answer counts
  co_return ok;
}

// Writes `text` and waits 3 s for 0x6031, up to four writes; a refused write ends it.
QCoro::Task<void> writeUntilAnswered(QPointer<CameraDevice> device, std::string text,
                                     std::shared_ptr<WriteState> state) {
  for (int write = 0; write < kWritesInAll && device; ++write) {
    std::function<QCoro::Task<bool>()> send = [device, text, state] { return writeOnce(device, text, state); };
    auto pending = device->p2pCommand().sendAndWait(std::move(send), replyIdIs(kAudioStreamReplyId), kRepeatWait);
    const CommandResult reply = co_await std::move(pending);
    if (!state->wrote || reply.isSuccess) break;
  }
  state->first->set(false);  // a session gone before the first write
}

bool setAndNotZero(const std::optional<std::string>& field) { return field && *field != "0"; }

}  // namespace

QCoro::Task<bool> VoiceCommand::soundStream(std::string text) {
  auto state = std::make_shared<WriteState>();
  core::launch(writeUntilAnswered(core::guard(&session()), std::move(text), state), "soundStream");
  auto firstWrite = platform::SharedReply<bool>::wait(state->first);
  const bool wrote = co_await firstWrite;
  co_return wrote;
}

QCoro::Task<bool> VoiceCommand::startSoundStream() {
  return soundStream(supportG711() ? "audiostream.cgi?streamid=7&" : "audiostream.cgi?streamid=1&adpcm_ver=1&");
}

QCoro::Task<bool> VoiceCommand::stopSoundStream() { return soundStream("audiostream.cgi?streamid=16&"); }

bool VoiceCommand::supportG711() const {
  auto* status = session().layer<StatusCommand>();
  return status && status->statusResult() && setAndNotZero(status->statusResult()->support_audio_g711a);
}

bool VoiceCommand::supportbothWay() const {
  auto* status = session().layer<StatusCommand>();
  return status && status->statusResult() && setAndNotZero(status->statusResult()->EchoCancellationVer);
}

}  // namespace device
