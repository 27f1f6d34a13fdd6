// What the replay tabs' end-to-end cases share: the timeline's play marker, pictures of
// the grid's cells, the export's folder picker and the exported file.
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QThread>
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

class DemoReplayEndToEndTest : public DemoEndToEndTest {
 protected:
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
    if (!closeDialogs()) return false;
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
};

}  // namespace demo_e2e
