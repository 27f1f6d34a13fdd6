// What the network, audio, video, power, PTZ and companion families share: the
// "trans_cmd_string.cgi" request of one cmd and operation built with the CGI builder,
// its reply filter, and reading reply values that the device should send as numbers
// (a value that is not one is logged and skipped; the rest of the reply still counts).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "device/cgi_builder.h"
#include "device/commands/camera_command.h"
#include "device/commands/command_request.h"
#include "device/camera_device/camera_device.h"
#include "device/records/record_values.h"

namespace device {

// One operation of a "trans_cmd_string.cgi" cmd: "cmd=N&command=M&" (or "action=M&").
struct TransCmdId {
  int cmd;
  int command;
  std::string_view verb = "command";
};

// "trans_cmd_string.cgi?cmd=N&command=M&"; further fields are added by the caller.
CgiBuilder transCmdText(TransCmdId id);
// A 0x60D1 reply holding "cmd=N;" and "command=M;", and `extra` when given ("type=6;").
ReplyFilter transCmdReply(TransCmdId id, std::string extra = {});

// Writes the built text and waits for the operation's reply (5 s each).
QCoro::Task<std::optional<ReplyMap>> requestTransCmd(CameraDevice& device, TransCmdId id, CgiBuilder text);
// The same for an operation without fields.
QCoro::Task<std::optional<ReplyMap>> requestTransCmd(CameraDevice& device, TransCmdId id);

// A request whose caller tells a refused write from a missing reply.
struct WrittenReply {
  bool wrote = false;
  CommandResult reply;
};
// Registers the wait, writes through the session's gate; the wait runs `wait` from
// the write's answer.
QCoro::Task<WrittenReply> writeAndWait(CameraDevice& device, std::string text, ReplyFilter filter,
                                       std::chrono::seconds wait = kDefaultReplyWait);

// The reply map as one log line of `record`.
void logReply(std::string_view record, const ReplyMap& map);

// Milliseconds since the epoch on the app clock: the stamps of the reads that a
// session reuses for a while.
int64_t epochMs();

// The feature sub-command of a session, when its status made one; T names its slot
// (T::kSlot).
template <typename T>
T* featureOf(CameraDevice& device) {
  auto* admin = device.layer<CameraCommand>();
  return admin ? static_cast<T*>(admin->slot(T::kSlot)) : nullptr;
}

}  // namespace device
