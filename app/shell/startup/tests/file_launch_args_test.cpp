/*
 * Checks how command-line arguments become an entry file and its playlist, using real files in a
 * temporary folder, since the parser accepts only files that exist.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "shell/startup/file_launch_args.h"

namespace shell {
namespace {

class FileLaunchArgsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  // Creates an empty file, so the parser can go by the name alone.
  QString touch(const QString& name) {
    const QString path = QDir(dir_.path()).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return path;
  }

  QTemporaryDir dir_;
};

TEST_F(FileLaunchArgsTest, PlaylistHoldsTheEntrysGroupSortedWithTheEntryFirst) {
  const QString entry = touch("B.mp4");
  const QString a = touch("a.MP4");
  touch("c.jpg");
  const QString b = touch("b.mkv");
  touch("notes.txt");
  const auto launch = parseFileLaunchArgs({"--file-player", entry});
  ASSERT_TRUE(launch);
  EXPECT_EQ(launch->entryFile, entry);
  // The folder holds five files. The picture and the text file are left out, "a.MP4" counts
  // despite its capitals, and the entry leads although "a" sorts before "B".
  EXPECT_EQ(launch->playlist, (QStringList{entry, a, b}));

  const auto pictures = parseFileLaunchArgs({dir_.filePath("c.jpg")});
  ASSERT_TRUE(pictures);
  EXPECT_EQ(pictures->playlist, QStringList{dir_.filePath("c.jpg")});
}

TEST_F(FileLaunchArgsTest, QuotedAndFileUriArgumentsNameTheFile) {
  const QString entry = touch(QString::fromUtf8("my clip é.kq"));
  const QString uri = QUrl::fromLocalFile(entry).toString(QUrl::FullyEncoded);
  // Makes sure the URI is really percent-encoded: é is the two UTF-8 bytes C3 A9.
  ASSERT_TRUE(uri.contains("%C3%A9"));
  for (const QString& arg : {"--open-file=\"" + entry + "\"", "  '" + entry + "'  ", "--file=" + uri}) {
    SCOPED_TRACE(arg.toStdString());
    const auto launch = parseFileLaunchArgs({arg});
    ASSERT_TRUE(launch);
    EXPECT_EQ(launch->entryFile, entry);
  }
}

TEST_F(FileLaunchArgsTest, NoEntryWithoutAnExistingSupportedFile) {
  touch("notes.txt");
  const QString percent = touch("100%.mp4");  // its URI cannot be decoded twice
  // The URI holds "100%25.mp4". One decoding gives "100%.mp4", where "%.m" is no valid escape for
  // a second.
  EXPECT_FALSE(parseFileLaunchArgs({QUrl::fromLocalFile(percent).toString(QUrl::FullyEncoded)}));
  for (const QStringList& args : {QStringList{}, QStringList{dir_.filePath("notes.txt")}, QStringList{dir_.path()},
                                  QStringList{dir_.filePath("missing.mp4")}, QStringList{"--file-player"}}) {
    SCOPED_TRACE(args.join(' ').toStdString());
    EXPECT_FALSE(parseFileLaunchArgs(args));
  }
}

}  // namespace
}  // namespace shell
