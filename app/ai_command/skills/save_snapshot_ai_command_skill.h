// "save_snapshot": one JPEG of a device into the signed-in user's snapshot folder. The
// device's own snapshot command first (and, when it returns nothing, a freshly written
// live cover), or the frame a replay page shows for the device. Answers the saved
// file's path, name and size.
#pragma once

#include <QDateTime>
#include <QString>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "ai_command/ai_command_skill.h"

namespace ai_command {

enum class SnapshotSource { device, cloudReplay, localReplay };
std::string_view snapshotSourceWireName(SnapshotSource source);  // "device", "cloud_replay", "local_replay"

class SaveSnapshotAiCommandSkill final : public AiCommandSkill {
 public:
  std::string action() const override { return "save_snapshot"; }
  std::string description() const override;
  std::optional<OrderedJson> schema() const override;
  QCoro::Task<AiCommandResponse> handle(AiCommandContext context, AiCommandRequest request) override;

  // No source key: device. None: a source text that names no source.
  static std::optional<SnapshotSource> _readSnapshotSource(const AiCommandRequest& request);
  // "timeoutSeconds", else "timeout"; 8 without either; clamped to 3..30.
  static int _readTimeoutSeconds(const AiCommandRequest& request);
  static std::string _safeFileSegment(std::string_view id);
  static std::string _buildSnapshotFileName(SnapshotSource source, const std::string& deviceId,
                                            std::optional<int64_t> channel, const QDateTime& at);
  // Linux form: "/" is the only separator.
  static std::string _joinPath(const std::string& directory, const std::string& name);
  static std::string _basename(const std::string& path);
  // The cover once it was written no earlier than 1 s before `start`, looked for at once
  // and then every 250 ms for `timeoutSeconds`; none at the deadline.
  static QCoro::Task<std::optional<std::filesystem::path>> _waitForLiveCoverFrame(QString cover, QDateTime start,
                                                                                  int timeoutSeconds);
  // A whole JPEG: starts with SOI and ends with EOI.
  static bool isCompleteJpeg(const std::string& path);
};

}  // namespace ai_command
