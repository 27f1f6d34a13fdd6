/*
 * Turns the player's enums into text and back, and gives the state object its starting lists. The
 * name tables are indexed by enum value, and the same tables serve both directions. The
 * constructor fills the fixed-size lists first, because the slot writers check the slot number but
 * not the list's length.
 */
#include "file_player/file_player_app_state.h"

#include <algorithm>
#include <array>

namespace file_player {
namespace {

template <typename E, size_t N>
QString nameIn(const std::array<const char*, N>& names, E value) {
  // A negative value turns into a huge index here, so the one upper check also catches it and
  // gives a null string.
  const auto index = static_cast<size_t>(value);
  return index < N ? QString::fromLatin1(names[index]) : QString();
}

template <typename E, size_t N>
std::optional<E> memberNamed(const std::array<const char*, N>& names, const QString& name) {
  // The match is exact and case-sensitive: "folder" is found at index 1, "Folder" gives nothing.
  for (size_t i = 0; i < N; ++i) {
    if (name == QLatin1String(names[i])) return static_cast<E>(i);
  }
  return std::nullopt;
}

// Each table must keep the order of its enum. Changing a spelling also means that values stored
// under the old one are no longer recognised.
constexpr std::array<const char*, 2> kContentModes{"video", "image"};
constexpr std::array<const char*, 2> kDeleteActions{"deleteRecord", "deleteFile"};
constexpr std::array<const char*, 4> kGroupModeNames{"none", "folder", "disk", "type"};
constexpr std::array<const char*, 3> kEntryKinds{"group", "file", "loadMore"};

}  // namespace

QString nameOf(FilePlayerContentMode mode) { return nameIn(kContentModes, mode); }
QString nameOf(FilePlayerDeleteAction action) { return nameIn(kDeleteActions, action); }
QString nameOf(FilePlayerHistoryGroupMode mode) { return nameIn(kGroupModeNames, mode); }
QString nameOf(FilePlayerHistoryEntryKind kind) { return nameIn(kEntryKinds, kind); }

QString textOf(FilePlayerContentMode value) {
  return QStringLiteral("FilePlayerContentMode.") + nameOf(value);
}
QString textOf(FilePlayerDeleteAction value) {
  return QStringLiteral("FilePlayerDeleteAction.") + nameOf(value);
}
QString textOf(FilePlayerHistoryGroupMode value) {
  return QStringLiteral("FilePlayerHistoryGroupMode.") + nameOf(value);
}
QString textOf(FilePlayerHistoryEntryKind value) {
  return QStringLiteral("FilePlayerHistoryEntryKind.") + nameOf(value);
}

std::optional<FilePlayerContentMode> contentModeNamed(const QString& name) {
  return memberNamed<FilePlayerContentMode>(kContentModes, name);
}
std::optional<FilePlayerDeleteAction> deleteActionNamed(const QString& name) {
  return memberNamed<FilePlayerDeleteAction>(kDeleteActions, name);
}
std::optional<FilePlayerHistoryGroupMode> historyGroupModeNamed(const QString& name) {
  return memberNamed<FilePlayerHistoryGroupMode>(kGroupModeNames, name);
}

// One shared row, built on first use; it carries no path, group or label.
const FilePlayerHistoryEntry& FilePlayerHistoryEntry::loadMore() {
  static const FilePlayerHistoryEntry entry{FilePlayerHistoryEntryKind::loadMore, {}, {}, {}, 0};
  return entry;
}

// Members are initialised in the order they are declared, so each lower-case copy reads the member
// set just before it. The parameters are already moved from by then and must not be read.
FileRecordMetadata::FileRecordMetadata(QString name, QString key)
    : identityKey(std::move(key)),
      identityKeyLower(identityKey.toLower()),
      fileName(std::move(name)),
      fileNameLower(fileName.toLower()) {}

FilePlayerAppState::FilePlayerAppState() {
  // An empty optional marks a free slot and -1 a slot without a texture; the page list starts each
  // layout code at page 0.
  fileSlots.assign(std::vector<std::optional<QString>>(kSlotCount));
  textureIds.assign(std::vector<int64_t>(kSlotCount, -1));
  currentModeCurrentPage.assign(std::vector<int>(kLayoutCodeCount, 0));
  deleteActionOrder.assign({FilePlayerDeleteAction::deleteRecord, FilePlayerDeleteAction::deleteFile});
}

int FilePlayerAppState::visibleCells() const { return std::clamp(layoutCells.value(), 1, kSlotCount); }

// An empty path frees the slot. With nine slots, 8 is the last one written and 9 is ignored.
void FilePlayerAppState::setSlot(int slot, std::optional<QString> path) {
  if (slot < 0 || slot >= kSlotCount) return;
  fileSlots.update([&](auto& items) { items[size_t(slot)] = std::move(path); });
}

void FilePlayerAppState::setTextureId(int slot, int64_t texture) {
  if (slot < 0 || slot >= kSlotCount) return;
  textureIds.update([&](auto& items) { items[size_t(slot)] = texture; });
}

}  // namespace file_player
