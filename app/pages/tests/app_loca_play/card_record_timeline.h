// For tests that play a card recording with the real player on the device-recording
// tab: the recording of one day as the tab's day load gives it (the file with its time
// line, a picture a second at 15 pictures a second, and the file's timeline entry), and
// whether the tab's video panel shows a moving picture.
#pragma once

#include <QDateTime>
#include <QImage>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "model/records/record_file_model.h"
#include "pages/app_loca_play/local_video_panel/local_video_panel.h"
#include "widget_grab.h"
#include "widgets/timeline/record_file_timeline.h"

namespace pages::local_play::testing {

inline std::shared_ptr<model::RecordFileModel> cardRecordWithTimeLine(const std::string& name, int64_t size,
                                                                      const QDateTime& start, int frames) {
  const int seconds = frames / 15;
  auto line = std::make_shared<model::RecordTimeLineModel>(name, start.toSecsSinceEpoch(), 0, start,
                                                           start.addSecs(seconds), seconds, frames, 1);
  for (int i = 0; i < seconds; ++i) line->frames.emplace_back(start.addSecs(i), 15 * i, 15);
  return std::make_shared<model::RecordFileModel>(name, 0, start, size, nlohmann::json(), -1, line);
}

inline widgets::RecordFileTimeline cardTimelineEntry(const std::string& name, const QDateTime& start, int frames) {
  widgets::RecordFileTimeline entry;
  entry.fileName = name;
  entry.startTime = start.time().msecsSinceStartOfDay() / 1000;
  entry.endTime = entry.startTime + frames / 15;
  entry.duration = frames / 15;
  return entry;
}

// Two grabs of the panel's grid 0.3 s apart differ (both kept as screenshots).
inline bool panelPictureMoves(pages::LocalVideoPanel& panel, const QString& label) {
  std::vector<QImage> shots;
  for (int i = 0; i < 2; ++i) {
    QTest::qWait(150);
    shots.push_back(panel.grid()->grab().toImage());
    testsupport::grabWidgetPng(&panel, QStringLiteral("%1_%2").arg(label).arg(i));
    QTest::qWait(150);
  }
  return shots[0] != shots[1];
}

}  // namespace pages::local_play::testing
