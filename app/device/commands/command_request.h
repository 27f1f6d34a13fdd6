// The request shape most command families share: write one text through the
// session's gate, wait for the reply a filter names, and read it as a map.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "device/command_result.h"
#include "device/p2p_device/command_condition.h"
#include "device/reply_map.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace device {

class CameraDevice;

inline constexpr int kTransCmdId = 0x60D1;

// Replies with this id.
ReplyFilter replyIdIs(int cmd);
// Any reply.
ReplyFilter anyReply();
// A 0x60D1 reply whose text holds both parts ("cmd=2108;", "command=1;").
ReplyFilter transCmdFilter(std::string cmd, std::string command);

struct CommandRequest {
  std::chrono::seconds writeTimeout{5};
  std::chrono::seconds replyWait{5};
  bool needLogin = true;
};

// A reply longer than this is read off the UI thread (parsing a few MiB of statements
// takes long enough to be seen).
inline constexpr size_t kLargeReplyBytes = 64 * 1024;

// The reply's map: read at once, or on the thread pool when the reply is large (an empty
// map when the pool refused the work). A command that keeps only part of a large reply
// takes it with readReply (reply_reading.h), so that the map is freed there too.
QCoro::Task<ReplyMap> replyMapOf(CommandResult reply);

// The reply a filter names to the text written through the session's gate; an
// unsuccessful one when the text was refused or no accepted reply came in time. An
// empty text (a refused build) is never written.
QCoro::Task<CommandResult> requestReply(CameraDevice& device, std::optional<std::string> text, ReplyFilter filter,
                                        CommandRequest options = {});

// The reply's map, or none when the text was refused or no accepted reply came in time.
// An empty text (a refused build) is never written.
QCoro::Task<std::optional<ReplyMap>> requestMap(CameraDevice& device, std::optional<std::string> text,
                                                ReplyFilter filter, CommandRequest options = {});

// Whether the map's "result" is "0".
bool resultIsZero(const std::optional<ReplyMap>& map);

}  // namespace device
