// Duration of media files written with the ffmpeg tool.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <fstream>
#include <optional>

#include "scene/video_layout_manager.h"

namespace {

// The source runs at 10 frames a second, so a clip lasts frames / 10 seconds. False when ffmpeg is
// absent, crashes, reports an error or needs over a minute.
bool WriteClip(const QString& path, int frames) {
  QProcess ffmpeg;
  ffmpeg.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                          "color=c=red:s=64x36:r=10", "-frames:v", QString::number(frames), "-c:v", "libx264",
                          "-pix_fmt", "yuv420p", path});
  // The exit status and code mean something only once the process has finished, so the wait comes
  // first.
  return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

TEST(MediaDuration, WholeSecondsRoundedToTheNearest) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  struct Case {
    int frames;
    int seconds;
  };
  // 24 frames are 2.4 s and 26 are 2.6 s: cutting off would fail the second case, rounding up the
  // first.
  for (const Case& c : {Case{24, 2}, Case{26, 3}, Case{100, 10}}) {
    const QString path = folder.filePath(QString("clip %1.mp4").arg(c.frames));
    ASSERT_TRUE(WriteClip(path, c.frames));
    const std::optional<int32_t> seconds = player::VideoLayoutManager::GetMediaDurationSeconds(path.toStdString());
    ASSERT_TRUE(seconds.has_value()) << c.frames;
    EXPECT_EQ(*seconds, c.seconds) << c.frames;
  }
}

TEST(MediaDuration, NothingForFilesWithoutMedia) {
  QTemporaryDir folder;
  const std::string text = folder.filePath("notes.txt").toStdString();
  std::ofstream(text) << "not a media file\n";
  const std::string empty = folder.filePath("empty.mp4").toStdString();
  // Creates a file of zero bytes and closes it at once. With parentheses the line would declare a
  // variable named empty.
  std::ofstream{empty};
  for (const std::string& path :
       {std::string(), text, empty, folder.filePath("missing.mp4").toStdString(), std::string("http://127.0.0.1:9/a.mp4")}) {
    EXPECT_FALSE(player::VideoLayoutManager::GetMediaDurationSeconds(path).has_value()) << path;
  }
}

}  // namespace
