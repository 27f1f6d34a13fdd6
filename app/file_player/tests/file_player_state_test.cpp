// The state's defaults and invariants, the enums' text forms, records, and the path
// forms (with case kept: on Linux "/v/a.mp4" and "/v/A.mp4" are two files).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "file_player/file_player_app_state.h"
#include "file_player/file_player_paths.h"

namespace file_player {
namespace {

// Pins the values a new state has before anything is loaded. Slots start as nullopt, not as empty
// strings, and texture ids and the active client start at -1, so code that tests for "nothing
// there" depends on these exact values.
TEST(FilePlayerStateTest, AFreshStateHoldsTheDefaults) {
  FilePlayerAppState state;
  EXPECT_EQ(state.fileSlots.value(), std::vector<std::optional<QString>>(9));
  EXPECT_EQ(state.textureIds.value(), std::vector<int64_t>(9, -1));
  EXPECT_EQ(state.currentModeCurrentPage.value(), std::vector<int>(12, 0));
  EXPECT_EQ(state.layoutCells.value(), 9);
  EXPECT_EQ(state.currentLayoutMode.value(), LayoutMode::grid3x3);
  EXPECT_EQ(state.audioVolume.value(), 100);
  EXPECT_EQ(state.currentPlaySpeed.value(), 1.0);
  EXPECT_EQ(state.rightHoldSpeed.value(), 2.0);
  EXPECT_EQ(state.activeClientPtr.value(), -1);
  EXPECT_EQ(state.showTitle.value(), std::optional<bool>(true));
  EXPECT_TRUE(state.showPanel.value());
  EXPECT_FALSE(state.panelPinned.value());
  EXPECT_EQ(state.historyVisibleCount.value(), 100);
  EXPECT_EQ(state.contentMode.value(), FilePlayerContentMode::video);
  EXPECT_EQ(state.deleteActionOrder.value(),
            (std::vector<FilePlayerDeleteAction>{FilePlayerDeleteAction::deleteRecord, FilePlayerDeleteAction::deleteFile}));
}

TEST(FilePlayerStateTest, VisibleCellsAndIndexWritesStayInTheirBounds) {
  FilePlayerAppState state;
  // visibleCells() keeps the count within 1 to 9: 0 and -3 give 1, 8 stays 8, and 16 gives 9.
  for (const auto& [cells, visible] : std::vector<std::pair<int, int>>{{0, 1}, {-3, 1}, {1, 1}, {8, 8}, {16, 9}}) {
    state.layoutCells.set(cells);
    EXPECT_EQ(state.visibleCells(), visible) << cells;
  }
  // Index 9 is one past the last slot and -1 lies before the first; such writes are dropped, and
  // the lists neither grow nor change size.
  state.setSlot(9, QStringLiteral("/v/a.mp4"));
  state.setTextureId(-1, 5);
  EXPECT_EQ(state.fileSlots.size(), 9u);
  EXPECT_EQ(state.textureIds.value(), std::vector<int64_t>(9, -1));
}

// textOf() writes the type and the value, nameOf() the value alone. The readers take the bare name
// in its exact case, so "Type" gives nullopt and not a default.
TEST(FilePlayerStateTest, EnumsReadAndWriteByName) {
  EXPECT_EQ(textOf(FilePlayerContentMode::image), "FilePlayerContentMode.image");
  EXPECT_EQ(textOf(FilePlayerDeleteAction::deleteFile), "FilePlayerDeleteAction.deleteFile");
  EXPECT_EQ(textOf(FilePlayerHistoryGroupMode::disk), "FilePlayerHistoryGroupMode.disk");
  EXPECT_EQ(textOf(FilePlayerHistoryEntryKind::loadMore), "FilePlayerHistoryEntryKind.loadMore");
  EXPECT_EQ(nameOf(FilePlayerContentMode::video), "video");
  EXPECT_EQ(historyGroupModeNamed("type"), FilePlayerHistoryGroupMode::type);
  EXPECT_EQ(historyGroupModeNamed("Type"), std::nullopt);
  EXPECT_EQ(deleteActionNamed("deleteRecord"), FilePlayerDeleteAction::deleteRecord);
  EXPECT_EQ(FilePlayerHistoryEntry::loadMore().kind, FilePlayerHistoryEntryKind::loadMore);
  EXPECT_EQ(FilePlayerHistoryEntry::loadMore().count, 0);
  const FilePlayerHistoryEntry group{FilePlayerHistoryEntryKind::group, {}, QStringLiteral("k"), QStringLiteral("l"), 3};
  // Leaves out the last two fields, so count falls back to 0.
  const FilePlayerHistoryEntry file{FilePlayerHistoryEntryKind::file, QStringLiteral("/v/a.mp4"), QStringLiteral("k")};
  EXPECT_EQ(group.count, 3);
  EXPECT_EQ(file.count, 0);
}

TEST(FilePlayerStateTest, ARecordsRevisionNotifiesOnlyItsOwnReaders) {
  FileRecordMetadata first(QStringLiteral("A.MP4"), QStringLiteral("/v/A.MP4"));
  FileRecordMetadata second(QStringLiteral("b.mp4"), QStringLiteral("/v/b.mp4"));
  EXPECT_EQ(first.fileNameLower, "a.mp4");
  // nullopt means not tested yet, which differs from false, a file found missing.
  EXPECT_EQ(first.exists, std::nullopt);
  int heard = 0;
  auto watch = first.revision.listen([&](const int&) { ++heard; });
  // Refreshing the other record must leave the count at 0; only then does first's own refresh show
  // as exactly one call.
  second.refresh();
  EXPECT_EQ(heard, 0);
  first.refresh();
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(first.revision.value(), 1);
}

TEST(FilePlayerPathsTest, NamesAndExtensions) {
  struct Row {
    const char* path;
    const char* name;
    const char* extension;
    bool video;
  };
  // Names split at both slash kinds, and a trailing slash is ignored. The extension is what
  // follows the last dot of the path, in lower case: "C:/my.videos/readme" gives "videos/readme",
  // which matches no video extension.
  const Row rows[] = {
      {"/v/A.MP4", "A.MP4", "mp4", true},
      {"C:\\Videos\\clip.Kq", "clip.Kq", "kq", true},
      {"/v/folder/", "folder", "", false},
      {"/v/noext", "noext", "", false},
      {"C:/my.videos/readme", "readme", "videos/readme", false},
      {"/v/notes.txt", "notes.txt", "txt", false},
      {"/v/a.webm", "a.webm", "webm", true},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(fileNameOf(row.path), row.name) << row.path;
    EXPECT_EQ(fileExtOf(row.path), row.extension) << row.path;
    EXPECT_EQ(hasVideoExtension(row.path), row.video) << row.path;
  }
  EXPECT_EQ(videoExtensions().size(), 11);
  EXPECT_TRUE(hasImageExtension("/p/x.JPEG"));
}

TEST(FilePlayerPathsTest, NormalisingResolvesOnceAndKeepsTheCase) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString real = QDir(folder.path()).filePath("clip.mp4");
  QFile out(real);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.close();
  const QString link = QDir(folder.path()).filePath("link.mp4");
  ASSERT_TRUE(QFile::link(real, link));
  FilePlayerPaths paths;
  // Asked for only after the file exists, since Qt returns an empty string for the canonical path
  // of a missing file.
  const QString canonical = QFileInfo(real).canonicalFilePath();
  const QString missing = QDir(folder.path()).filePath("later.mp4");
  // Four inputs shrink to two: the padded link and the plain one are the same, and the blank is
  // dropped.
  EXPECT_EQ(paths.unseen({"  " + link + "  ", link, "", missing}), (QStringList{link, missing})) << "trimmed, each once";
  // This static step asks the file system and keeps nothing; remember() has to hand its answer to
  // the instance before normalize() can return the resolved form.
  const QStringList forms = FilePlayerPaths::resolvedForms({link, folder.path() + "/sub/../clip.mp4", missing});
  EXPECT_EQ(forms, (QStringList{canonical, canonical, missing})) << "resolved; a missing file stays absolute";
  paths.remember(link, forms[0]);
  EXPECT_EQ(paths.normalize("  " + link + "  "), canonical) << "trimmed and resolved";
  EXPECT_EQ(paths.normalize(""), "");
  EXPECT_EQ(paths.normalize(missing), missing) << "unresolved: absolute, no question to the file system";
  // From here on the disk would resolve this path to clip.mp4, but the earlier normalize() has
  // already settled its form, so neither the new link nor remember() changes it.
  EXPECT_TRUE(QFile::link(real, missing));
  paths.remember(missing, canonical);
  EXPECT_EQ(paths.normalize(missing), missing) << "the first answer stays";
  // Both paths have a settled form by now, so none is left to ask about.
  EXPECT_EQ(paths.unseen({missing, link}), QStringList{});
  EXPECT_TRUE(paths.isSamePath(link, canonical));
  EXPECT_FALSE(paths.isSamePath("/v/a.mp4", "/v/A.mp4")) << "letter case tells files apart";
  // Backslashes become slashes, while the capital A is kept.
  EXPECT_EQ(FilePlayerPaths::identityKeyOfNormalized("/v\\A.mp4"), "/v/A.mp4");
}

}  // namespace
}  // namespace file_player
