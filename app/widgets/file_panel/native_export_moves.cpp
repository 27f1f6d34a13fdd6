#include "widgets/file_panel/native_export_moves.h"

#include "services/export_path/native_export_path_bridge.h"

namespace widgets {

namespace native_export_moves {

std::optional<std::string> deleteTemporary(const std::string& path) {
  const auto cleaned = services::NativeExportPathBridge::cleanupBridgeFile(path);
  if (cleaned) return std::nullopt;
  return path + ", err=" + cleaned.error->text();
}

}  // namespace native_export_moves

using namespace native_export_moves;

std::optional<std::string> NativeExportMoves::begin(const std::string& id, PendingNativeExportMove move) {
  std::optional<std::string> failure = cleanup(id);
  state_.pendingNativeExportMovesByMainId[id] = std::move(move);
  return failure;
}

bool NativeExportMoves::pending(const std::string& id) const {
  return state_.pendingNativeExportMovesByMainId.count(id) != 0;
}

std::optional<NativeExportMoves::Finished> NativeExportMoves::finish(const std::string& id, std::string fileName) {
  if (running_.count(id)) return std::nullopt;
  const auto found = state_.pendingNativeExportMovesByMainId.find(id);
  if (found == state_.pendingNativeExportMovesByMainId.end()) return std::nullopt;
  running_.insert(id);
  const PendingNativeExportMove move = found->second;
  Finished finished;
  finished.fileName = fileName.empty() ? move.fileName : std::move(fileName);
  const auto moved = services::NativeExportPathBridge::finishBridgeMove(move.nativeFilePath, move.targetFilePath);
  finished.moved = moved.ok();
  if (!moved) {
    finished.failure = move.nativeFilePath + " -> " + move.targetFilePath + ", err=" + moved.error->text();
    // A failed export leaves nothing behind: the temporary file goes too.
    finished.cleanupFailure = deleteTemporary(move.nativeFilePath);
  } else if (*moved.value != move.targetFilePath) {
    finished.savedAs = move.targetFilePath + " -> " + *moved.value;
  }
  const auto still = state_.pendingNativeExportMovesByMainId.find(id);
  if (still != state_.pendingNativeExportMovesByMainId.end() && still->second.nativeFilePath == move.nativeFilePath)
    state_.pendingNativeExportMovesByMainId.erase(still);
  running_.erase(id);
  return finished;
}

std::optional<std::string> NativeExportMoves::cleanup(const std::string& id) {
  const auto found = state_.pendingNativeExportMovesByMainId.find(id);
  if (found == state_.pendingNativeExportMovesByMainId.end()) return std::nullopt;
  const std::string temporary = found->second.nativeFilePath;
  state_.pendingNativeExportMovesByMainId.erase(found);
  return deleteTemporary(temporary);
}

}  // namespace widgets
