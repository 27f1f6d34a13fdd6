// The snapshot skill's readers and names: source words, the time limit, file names
// with their device segment, path joining, and what counts as a whole JPEG.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "ai_command/skills/save_snapshot_ai_command_skill.h"

namespace ai_command {
namespace {

using Skill = SaveSnapshotAiCommandSkill;

AiCommandRequest request(const std::string& payload) {
  return AiCommandRequest::fromJsonText(R"({"action":"save_snapshot","payload":)" + payload + "}");
}

TEST(SaveSnapshotNamingTest, SourceWordsSelectOneSourceOrNone) {
  struct Case {
    const char* payload;
    std::optional<SnapshotSource> source;
  };
  const std::vector<Case> cases = {
      {"{}", SnapshotSource::device},
      {R"({"source":"  "})", SnapshotSource::device},
      {R"({"source":"Camera"})", SnapshotSource::device},
      {R"({"source":"Cloud-Replay"})", SnapshotSource::cloudReplay},
      {R"({"snapshotSource":"cloud_playback"})", SnapshotSource::cloudReplay},
      {R"({"from":"TF"})", SnapshotSource::localReplay},
      {R"({"source":"record-playback"})", SnapshotSource::localReplay},
      {R"({"source":"video"})", std::nullopt},
      {R"({"source":"cloud replay"})", std::nullopt},
  };
  for (const auto& row : cases) EXPECT_EQ(Skill::_readSnapshotSource(request(row.payload)), row.source) << row.payload;
}

TEST(SaveSnapshotNamingTest, TheTimeLimitIsClampedAndFallsBackToTimeout) {
  const std::vector<std::pair<const char*, int>> cases = {
      {"{}", 8},
      {R"({"timeoutSeconds":1})", 3},
      {R"({"timeoutSeconds":100})", 30},
      {R"({"timeoutSeconds":10.7})", 10},
      {R"({"timeoutSeconds":"soon","timeout":12})", 12},
      {R"({"timeout":"20"})", 20},
  };
  for (const auto& [payload, seconds] : cases) EXPECT_EQ(Skill::_readTimeoutSeconds(request(payload)), seconds) << payload;
}

TEST(SaveSnapshotNamingTest, DeviceSegmentsAreSafeFileNames) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"  Front Door #1  ", "Front_Door_1"},
      {"", "device"},
      {" \t", "device"},
      {"cam-01", "cam-01"},
      {"a__b//c", "a_b_c"},
      {"../../etc/passwd", ".._.._etc_passwd"},
      {"门口", "_"},
      {std::string(100, 'x'), std::string(80, 'x')},
  };
  for (const auto& [id, segment] : cases) EXPECT_EQ(Skill::_safeFileSegment(id), segment) << id;
}

TEST(SaveSnapshotNamingTest, FileNamesCarrySourceStampDeviceAndChannel) {
  const QDateTime at(QDate(2026, 7, 7), QTime(14, 30, 5, 123));
  const auto shape = [](const std::string& name, const char* pattern) {
    return QRegularExpression(pattern).match(QString::fromStdString(name)).hasMatch();
  };
  const auto cloud = Skill::_buildSnapshotFileName(SnapshotSource::cloudReplay, "cam-01", 2, at);
  EXPECT_TRUE(shape(cloud, R"(^snapshot-cloud_replay-20260707143005123\d{3}-cam-01-ch2\.jpg$)")) << cloud;
  const auto device = Skill::_buildSnapshotFileName(SnapshotSource::device, "cam-01", std::nullopt, at);
  EXPECT_TRUE(shape(device, R"(^snapshot-20260707143005123\d{3}-cam-01\.jpg$)")) << device;
  const auto local = Skill::_buildSnapshotFileName(SnapshotSource::localReplay, " Front Door #1", 0, at);
  EXPECT_TRUE(shape(local, R"(^snapshot-local_replay-\d{20}-Front_Door_1-ch0\.jpg$)")) << local;
}

TEST(SaveSnapshotNamingTest, PathsJoinOnceAndNameTheirLastPart) {
  EXPECT_EQ(Skill::_joinPath("/home/u/Snapshots", "a.jpg"), "/home/u/Snapshots/a.jpg");
  EXPECT_EQ(Skill::_joinPath("/home/u/Snapshots/", "a.jpg"), "/home/u/Snapshots/a.jpg");
  EXPECT_EQ(Skill::_basename("/home/u/Snapshots/a.jpg"), "a.jpg");
  EXPECT_EQ(Skill::_basename("a.jpg"), "a.jpg");
}

TEST(SaveSnapshotNamingTest, OnlyAWholeJpegCounts) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto write = [&](const char* name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path.toStdString();
  };
  EXPECT_TRUE(Skill::isCompleteJpeg(write("whole.jpg", QByteArray("\xFF\xD8\xFF\xE0" "body" "\xFF\xD9", 10))));
  EXPECT_FALSE(Skill::isCompleteJpeg(write("half.jpg", QByteArray("\xFF\xD8\xFF\xE0" "body", 8))));
  EXPECT_FALSE(Skill::isCompleteJpeg(write("empty.jpg", QByteArray())));
  EXPECT_FALSE(Skill::isCompleteJpeg(write("text.jpg", QByteArray("not a picture"))));
  EXPECT_FALSE(Skill::isCompleteJpeg(dir.filePath("missing.jpg").toStdString()));
}

}  // namespace
}  // namespace ai_command
