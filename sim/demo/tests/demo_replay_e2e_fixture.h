// What the replay tabs' end-to-end cases share: the timeline's play marker, pictures of
// the grid's cells, the export's folder picker and the exported file; on the
// device-recording tab the ticks, the calendar's day, a recorder's channels and a
// recording's bar on its row.
#pragma once

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QThread>
#include <functional>
#include <map>
#include <optional>

#include "demo_e2e_fixture.h"
#include "picture_change.h"
#include "widget_grab.h"

namespace demo_e2e {

constexpr QRgb kPlayMarker = 0xFFFFD561;

// What a program prints, its standard error with it.
inline QString outputOf(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  if (!process.waitForFinished(60000)) return QStringLiteral("(did not finish)");
  return QString::fromUtf8(process.readAll());
}

// The centre of the play marker's line in a row's picture (pixels of its colour, give or
// take the antialiasing, weighted by how close they come to it); none when it is not shown.
inline std::optional<double> playMarkerX(const QImage& row) {
  double weighted = 0, total = 0;
  for (int y = 10; y < row.height(); ++y)
    for (int x = 0; x < row.width(); ++x) {
      const QRgb c = row.pixel(x, y);
      const int distance = std::abs(qRed(c) - qRed(kPlayMarker)) + std::abs(qGreen(c) - qGreen(kPlayMarker)) +
                           std::abs(qBlue(c) - qBlue(kPlayMarker));
      if (distance > 120) continue;
      const double weight = 1.0 - distance / 120.0;
      weighted += weight * x;
      total += weight;
    }
  if (total < 4) return std::nullopt;
  return weighted / total;
}

inline int colourDistance(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// The middle of the recording bar nearest `expectedX` on a row's middle line: a run of
// pixels that differ from the line's commonest colour (the empty day), the marker's
// colour left out; none when the line shows no bar.
inline std::optional<int> barNear(const QImage& row, int expectedX) {
  const int y = row.height() / 2;
  std::map<QRgb, int> counts;
  for (int x = 0; x < row.width(); ++x) ++counts[row.pixel(x, y)];
  const QRgb empty = std::max_element(counts.begin(), counts.end(),
                                      [](const auto& a, const auto& b) { return a.second < b.second; })->first;
  std::optional<int> best;
  for (int x = 0; x < row.width();) {
    const auto inBar = [&](int at) {
      const QRgb c = row.pixel(at, y);
      return colourDistance(c, empty) > 60 && colourDistance(c, kPlayMarker) > 60;
    };
    if (!inBar(x)) {
      ++x;
      continue;
    }
    const int from = x;
    while (x < row.width() && inBar(x)) ++x;
    const int middle = (from + x - 1) / 2;
    if (x - from >= 3 && (!best || std::abs(middle - expectedX) < std::abs(*best - expectedX))) best = middle;
  }
  return best;
}

// A recording's bar on a timeline row zoomed in around it: where to click (screen x) and
// the row's pixels per second.
struct ZoomedBar {
  int x = 0;
  double pixelsPerSecond = 0;
};

// The replay cases' fixture over `Base`: the plain demo, or the live cases' when a group
// of them meets the replay tabs too.
template <typename Base>
class ReplayEndToEnd : public Base {
 protected:
  using Base::client_;
  using Base::display_;
  using Base::window_;
  using Base::clickSettled;
  using Base::clickWidget;
  using Base::settledWidget;
  using Base::shownInReadingOrder;
  using Base::shownWidget;

  // A tick box a case ticked, and the widgets one more of which shows while it is ticked
  // (a device's colour dot, a channel's timeline row).
  struct Ticked {
    QString check;
    QString shownWhileTicked;
  };

  // For a group's next case, the replay tab whose widgets' names begin with `prefix`
  // ("local", "cloud") left as a first visit finds it: the dialogs closed, the file panel
  // slid out, what the case ticked unticked (last first: a channel before its recorder),
  // and the live tab shown, so that the next case opens the replay tab afresh.
  bool leaveTheReplayTab(const QString& prefix) {
    if (!this->closeDialogs()) return false;
    const TestDisplay::Rect list = shownWidget(prefix + QStringLiteral("DeviceList"), 5000);
    if (list.width <= 0) return false;
    const auto panelOut = [&] {
      const TestDisplay::Rect panel = shownWidget(prefix + QStringLiteral("FileListPanel"), 0);
      return panel.width == 0 || panel.x >= list.x + list.width - 2;
    };
    if (!panelOut() && !(clickSettled(prefix + QStringLiteral("FileListCollapse"), 5000) && waitUntil(panelOut, 5000)))
      return false;
    for (auto it = ticked_.rbegin(); it != ticked_.rend(); ++it) {
      const size_t before = shownInReadingOrder(it->shownWhileTicked).size();
      const auto unticked = [&] { return shownInReadingOrder(it->shownWhileTicked).size() < before; };
      // A click the list took while it was moving its rows has been seen lost.
      for (int attempt = 0; attempt < 3 && !unticked(); ++attempt)
        if (!clickSettled(it->check, 5000) || waitUntil(unticked, 5000)) break;
      if (!unticked()) return false;
    }
    ticked_.clear();
    return clickWidget(QStringLiteral("tab0")) &&
           waitUntil([&] { return shownWidget(prefix + QStringLiteral("DeviceList"), 0).width == 0; }, 5000);
  }

  std::vector<Ticked> ticked_;

  // The window's picture cut to a widget's place (screen coordinates).
  QImage shotOf(const TestDisplay::Rect& widget, const QString& name) {
    const TestDisplay::Rect window = display_->geometry(window_);
    const QImage shot(testsupport::grabDisplayWindowPng(window_, name));
    return shot.copy(widget.x - window.x, widget.y - window.y, widget.width, widget.height);
  }


  // Cell `index` of the 2 x 2 grid, inside its border and its bars.
  static TestDisplay::Rect cellOf(const TestDisplay::Rect& grid, int index) {
    return {grid.x + index % 2 * grid.width / 2 + 8, grid.y + index / 2 * grid.height / 2 + 30, grid.width / 2 - 16,
            grid.height / 2 - 60};
  }

  // Whether the cell's picture changes within 0.3 s, asked until `timeoutMs`. The test
  // picture moves only in its small corner pattern, so a change of 0.2 % of the cell
  // counts (a paused or empty cell changes not one pixel).
  bool cellMoves(const TestDisplay::Rect& cell, const QString& shot, int timeoutMs) {
    return waitUntil([&] {
      const QImage first = shotOf(cell, shot);
      QThread::msleep(300);
      return demo_e2e::stillCells(first, shotOf(cell, shot + QStringLiteral("_later")),
                                  {QRect(0, 0, cell.width, cell.height)}, demo_e2e::ChangeRule{24, 0.002})
          .empty();
    }, timeoutMs);
  }


  // The folder picker the export dialog's "浏览" opened, once painted; 0 when none shows.
  TestDisplay::WindowId shownPicker() {
    TestDisplay::WindowId picker = 0;
    const auto found = [&] {
      for (const auto& shown : display_->windowsOf(client_->processId()))
        if (shown.id != window_ && display_->geometry(shown.id).width > 300) return (picker = shown.id) != 0;
      return false;
    };
    if (!waitUntil(found, 10000)) return 0;
    QThread::msleep(1500);
    return picker;
  }

  bool shows(TestDisplay::WindowId window) {
    const auto shown = display_->windowsOf(client_->processId());
    return std::any_of(shown.begin(), shown.end(), [&](const TestDisplay::TopLevel& top) { return top.id == window; });
  }

  // The folder picker opened from the export dialog's "浏览", answered with `folder`
  // typed into its name field; false when it did not show or did not close.
  bool chooseFolder(const QString& folder, const QString& pickerShot) {
    const TestDisplay::WindowId picker = shownPicker();
    if (picker == 0) return false;
    testsupport::grabDisplayWindowPng(picker, pickerShot);
    display_->typeText(picker, folder.toStdString());
    QThread::msleep(800);
    const auto open = [&] { return shows(picker); };
    for (int attempt = 0; attempt < 3 && open(); ++attempt) {
      display_->pressKey(picker, 0xff0d);  // Return
      waitUntil([&] { return !open(); }, 4000);
    }
    return !open();
  }

  // The folder picker answered by a click on its list's row `row` (the folders of the
  // folder it opened in), then its confirm button; false when it did not show or did not close.
  bool chooseFolderRow(int row, const QString& pickerShot) {
    const TestDisplay::WindowId picker = shownPicker();
    if (picker == 0) return false;
    // The list's first row, below its header, in the picker of 624 x 411.
    const TestDisplay::Rect box = display_->geometry(picker);
    if (!display_->click(box.x + 200, box.y + 71 + 18 * row)) return false;
    QThread::msleep(500);
    testsupport::grabDisplayWindowPng(picker, pickerShot);
    const auto open = [&] { return shows(picker); };
    // "选择", right of the name field (Return in the list would open the folder).
    if (!display_->click(box.x + box.width - 51, box.y + box.height - 53)) return false;
    waitUntil([&] { return !open(); }, 4000);
    return !open();
  }

  // The finished export in `folder`: a file whose size holds still for a second.
  QString exportedFileIn(const QString& folder, int timeoutMs) const {
    QString found;
    qint64 lastSize = -1;
    waitUntil([&] {
      const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
      if (files.isEmpty()) return false;
      const QFileInfo& file = files.front();
      const bool still = file.size() > 0 && file.size() == lastSize && found == file.absoluteFilePath();
      found = file.absoluteFilePath();
      lastSize = file.size();
      if (!still) QThread::msleep(1000);
      return still;
    }, timeoutMs);
    return lastSize > 0 ? found : QString();
  }

  // Clicks "本地回放" in a signed-in window: the device list's place, empty when a step
  // failed (the failure is reported).
  TestDisplay::Rect showLocalTab() {
    const TestDisplay::Rect tab = settledWidget(QStringLiteral("tab3"));
    EXPECT_GT(tab.width, 0) << "the device-recording tab's button is not shown";
    if (tab.width <= 0 || !display_->click(tab.x + tab.width / 2, tab.y + tab.height / 2)) return {};
    const TestDisplay::Rect list = settledWidget(QStringLiteral("localDeviceList"));
    EXPECT_GT(list.width, 0) << "no device list; the client's log ends with:\n" << this->clientLogTail();
    return list;
  }

  // Clicks a tick box (enabled once the item's days said it has recordings) until
  // `selected` items show their colour dot or the list names `selected` timeline rows;
  // `shownWhileTicked` names what shows one more while it is ticked (leaveTheReplayTab).
  bool tick(const QString& checkName, const QString& shownWhileTicked, const std::function<bool()>& selected) {
    const TestDisplay::Rect check = settledWidget(checkName, 60000);
    if (check.width <= 0) return false;
    const bool ticked = waitUntil([&] {
      display_->click(check.x + check.width / 2, check.y + check.height / 2);
      return waitUntil(selected, 3000);
    }, 60000);
    if (ticked) ticked_.push_back({checkName, shownWhileTicked});
    return ticked;
  }
  // A camera ticked: the list shows a colour dot.
  bool tickDevice(const QString& camera) {
    const QString dot = QStringLiteral("localDeviceColourDot");
    return tick(QStringLiteral("localDeviceCheck_") + camera, dot, [&] { return shownWidget(dot, 0).width > 0; });
  }
  // A recorder's channel ticked: the timeline shows its row.
  bool tickChannel(const QString& channel) {
    const QString row = QStringLiteral("deviceTimelineRow_") + channel;
    return tick(QStringLiteral("localChannelCheck_") + channel, row, [&] { return shownWidget(row, 0).width > 0; });
  }

  // Yesterday picked in the calendar (a month back when today is the first), with a
  // picture of the calendar's marks.
  bool pickYesterday() {
    if (!clickWidget(QStringLiteral("localCalendarOpen"))) return false;
    if (QDate::currentDate().day() == 1 && !clickWidget(QStringLiteral("calendarPrevious"))) return false;
    const TestDisplay::Rect day =
        settledWidget(QStringLiteral("calendarDay_") + QDate::currentDate().addDays(-1).toString(Qt::ISODate));
    if (day.width <= 0) return false;
    QThread::msleep(800);
    testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_local_calendar_marks"));
    return display_->click(day.x + day.width / 2, day.y + day.height / 2);
  }

  // The named timeline row once it holds the day's recordings (a loading row is thin).
  TestDisplay::Rect loadedRow(const QString& device) {
    TestDisplay::Rect row;
    waitUntil([&] {
      row = settledWidget(QStringLiteral("deviceTimelineRow_") + device, 3000);
      return row.width > 0 && row.height > 20;
    }, 30000);
    QThread::msleep(1500);
    return settledWidget(QStringLiteral("deviceTimelineRow_") + device);
  }

  // The row zoomed in as far as the wheel goes around `second` of its day, where a
  // recording starts that another follows `nextAfter` seconds later: the first one's bar.
  // The wheel goes 0.1 a notch up to ten times. Once, the display's wheel events were
  // not all taken (the bars stayed thin and elsewhere): the gesture is repeated until
  // the two bars show the tenfold scale (the row's place holds its name too, so the day
  // is a little narrower than the row). `away`: where the pointer rests meanwhile, so
  // that no hover line crosses the row.
  std::optional<ZoomedBar> zoomedBar(const TestDisplay::Rect& row, int second, int nextAfter,
                                     const TestDisplay::Rect& away, const QString& shot) {
    const int aimX = row.x + int(double(second) * row.width / 86400.0);
    const int aimY = row.y + row.height / 2;
    const double tenfold = row.width * 10.0 / 86400.0;
    std::optional<int> bar, nextBar;
    const bool zoomedIn = waitUntil([&] {
      display_->scroll(aimX, aimY, -95);
      QThread::msleep(1000);
      display_->pointTo(away.x + away.width / 2, away.y + 10);
      QThread::msleep(300);
      const QImage zoomed = shotOf(row, shot);
      bar = barNear(zoomed, aimX - row.x);
      nextBar = bar ? barNear(zoomed, *bar + int(nextAfter * tenfold)) : std::nullopt;
      if (!bar || !nextBar || *nextBar <= *bar) return false;
      const double scale = (*nextBar - *bar) / double(nextAfter) / tenfold;
      return scale > 0.75 && scale < 1.05 && std::abs(*bar - (aimX - row.x)) <= 12;
    }, 15000);
    if (!zoomedIn) return std::nullopt;
    return ZoomedBar{row.x + *bar, (*nextBar - *bar) / double(nextAfter)};
  }

  // The recorder's channel rows unfolded in the list: the key of its first channel
  // ("<recorder>_<channel>"), empty when none shows. The fold button is pressed again
  // only while no channel row shows (a press that a busy client took while the list was
  // still moving its rows has been seen lost).
  QString unfoldedFirstChannel(const QString& nvr) {
    QString first;
    const bool shown = waitUntil([&] {
      if (shownInReadingOrder(QStringLiteral("localChannelPicture")).empty()) {
        clickWidget(QStringLiteral("localNvrFold_") + nvr);
        QThread::msleep(1500);
      }
      QFile file(this->widgetMapPath());
      if (!file.open(QIODevice::ReadOnly)) return false;
      for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("localChannelCheck_" + nvr.toUtf8()) && line.split(' ').size() == 5) {
          const QString name = QString::fromUtf8(line.split(' ').front());
          if (first.isEmpty() || name < QStringLiteral("localChannelCheck_") + first)
            first = name.mid(QStringLiteral("localChannelCheck_").size());
        }
      return !first.isEmpty();
    }, 30000);
    if (shown) QThread::msleep(1200);  // the channel list's unfolding
    return shown ? first : QString();
  }

  // camsim's log entries of `device` whose command holds `part`.
  std::vector<std::string> commandsOf(const QString& device, const std::string& part) const {
    std::vector<std::string> found;
    for (const QByteArray& line : this->camsimLog().split('\n')) {
      const auto entry = nlohmann::json::parse(line.toStdString(), nullptr, false);
      if (!entry.is_object() || entry.value("device", "") != device.toStdString()) continue;
      const std::string command = entry.value("command", "");
      if (command.find(part) != std::string::npos) found.push_back(command);
    }
    return found;
  }
};

using DemoReplayEndToEndTest = ReplayEndToEnd<DemoEndToEndTest>;

}  // namespace demo_e2e
