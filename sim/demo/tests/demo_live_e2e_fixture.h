// What the live page's end-to-end cases share: the default layout's grid in the home
// window, signing in and playing all with page 1 of the grid on screen, and the camera
// cells whose picture does not move.
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRect>
#include <QThread>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "demo_e2e_fixture.h"
#include "picture_change.h"
#include "shown_texts.h"
#include "widget_grab.h"

namespace demo_e2e {

// The default layout's grid in the 1460 x 820 home window: cells of 303 x 170 from
// (1, 156); the play-all button of the toolbar below it; the tab strip under the title bar.
constexpr int kGridLeft = 1, kGridTop = 156, kCellWidth = 303, kCellHeight = 170, kColumns = 3;
constexpr int kCameraCells = 9;
constexpr int kPlayAllX = 145, kPlayAllY = 767;
constexpr int kTabY = 60, kLiveTabX = 70, kDeviceManageTabX = 190;

inline std::vector<QRect> cameraCells() {
  std::vector<QRect> cells;
  for (int index = 0; index < kCameraCells; ++index)
    cells.emplace_back(kGridLeft + index % kColumns * kCellWidth + 4, kGridTop + index / kColumns * kCellHeight + 4,
                       kCellWidth - 8, kCellHeight - 8);
  return cells;
}

class DemoLiveTest : public DemoEndToEndTest {
 protected:
  // Signs in, waits for the list to connect its first device and presses play-all.
  void signInAndPlayAll() {
    window_ = startDemo();
    ASSERT_NE(window_, 0u);
    home_rect_ = signIn(window_);
    ASSERT_GT(home_rect_.width, kLoginWidth);
    // Once the list has loaded, the device list connects the always-on cameras: the first
    // session on camsim says the list is on screen (a user presses play-all when they see it).
    ASSERT_TRUE(firstSessionOpened());
    QThread::msleep(500);
    camsimLogBeforePlayAll_ = camsimLog().size();
    frontDoorRevealsBeforePlayAll_ = clientLogCount(kFrontDoorRevealed);
    ASSERT_TRUE(click(kPlayAllX, kPlayAllY));
  }
  // Play-all on the demo account, with page 1 of the grid on screen once nothing moves it
  // any more: every camera and the recorder have started their streams on camsim, and
  // the list's selected device, Front door, has had its new cell revealed, which turns to
  // that cell's page (page 2 when Front door connected after nine other cells). A page
  // other than 1 is then turned back with the toolbar's arrow, as a user would. In a
  // group whose demo has played all, the window signed in with every cell playing.
  void playAllOnFirstPage() {
    if (run_->playedAll) {
      window_ = startDemo();
      home_rect_ = signIn(window_);
      ASSERT_GT(home_rect_.width, kLoginWidth);
      ASSERT_TRUE(shownPage().startsWith(QLatin1String("1 / "))) << "the grid is not on page 1";
      return;
    }
    // The texts the client shows: the toolbar's page ("1 / 8").
    extraEnvironment_.emplace_back(QStringLiteral("CORVANE_E2E_WIDGET_TEXTS"), textsPath());
    ASSERT_NO_FATAL_FAILURE(signInAndPlayAll());
    const std::vector<std::pair<std::string, std::string>> starts = {
        {"DEMO-000101-FRONT", kStreamStart}, {"DEMO-000102-GARDEN", kStreamStart},
        {"DEMO-000103-GARAGE", kStreamStart}, {"DEMO-000104-BELL", kStreamStart},
        {"DEMO-000105-NVR", "live_start"}};
    std::string missing;
    ASSERT_TRUE(waitUntil(
        [&] {
          missing.clear();
          const QList<QByteArray> lines = camsimLog().mid(camsimLogBeforePlayAll_).split('\n');
          for (const auto& [device, part] : starts) {
            const bool started = std::any_of(lines.begin(), lines.end(), [&](const QByteArray& line) {
              const auto entry = nlohmann::json::parse(line.toStdString(), nullptr, false);
              return entry.is_object() && entry.value("device", "") == device && entry.dump().find(part) != std::string::npos;
            });
            if (!started) missing += " " + device;
          }
          return missing.empty();
        },
        30000))
        << "no stream start on camsim after play-all of" << missing << "; the client's log ends with:\n"
        << clientLogTail();
    // The reveal's line names the page it left on screen (counted from 0); the toolbar's
    // text, written once a second, shows it next.
    std::vector<std::string> reveals;
    ASSERT_TRUE(waitUntil(
        [&] {
          reveals.clear();
          for (const std::string& line : clientLogLines())
            if (line.find(kFrontDoorRevealed) != std::string::npos) reveals.push_back(line);
          return reveals.size() > frontDoorRevealsBeforePlayAll_;
        },
        20000))
        << "Front door's cell was never revealed; the client's log:\n"
        << clientLogMatching({"列表选择", "startStream", "一键播放"});
    const size_t at = reveals.back().rfind(" page=");
    ASSERT_NE(at, std::string::npos) << reveals.back();
    const QString revealed = QString::number(std::stoi(reveals.back().substr(at + 6)) + 1) + QStringLiteral(" / ");
    QString page;
    ASSERT_TRUE(waitUntil([&] { return (page = shownPage(0)).startsWith(revealed); }, 10000))
        << "the toolbar shows page \"" << page.toStdString() << "\" after " << reveals.back();
    for (int turn = 0; turn < 8 && !page.startsWith(QLatin1String("1 / ")); ++turn) {
      ASSERT_TRUE(clickWidget(QStringLiteral("pageBack"))) << "no page-back arrow on page " << page.toStdString();
      const QString from = page;
      waitUntil([&] { return (page = shownPage(0)) != from; }, 5000);
    }
    ASSERT_TRUE(page.startsWith(QLatin1String("1 / "))) << "the toolbar shows page \"" << page.toStdString()
                                                        << "\"; the client's log ends with:\n" << clientLogTail();
    run_->playedAll = true;
  }
  QString textsPath() const { return home_.filePath(QStringLiteral("widget-texts.txt")); }
  // The toolbar's page ("2 / 8"), once the client's text file lists it; empty when it
  // never does.
  QString shownPage(int timeoutMs = 10000) const {
    QString page;
    waitUntil(
        [&] {
          QFile file(textsPath());
          if (!file.open(QIODevice::ReadOnly)) return false;
          for (const demo_e2e::ShownText& shown : demo_e2e::parseShownTexts(file.readAll()))
            if (shown.objectName == QLatin1String("pageText")) page = shown.text;
          return !page.isEmpty();
        },
        timeoutMs);
    return page;
  }
  // How many of the client's log lines hold `text`.
  size_t clientLogCount(const std::string& text) const {
    const auto lines = clientLogLines();
    return size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
  }
  // A click at a place of the home window.
  bool click(int x, int y) { return display_->click(home_rect_.x + x, home_rect_.y + y); }
  // The camera cells whose picture did not change between two screenshots a second
  // apart, tried until every cell moves or `timeoutMs` passed.
  std::vector<int> stillCameraCells(int timeoutMs, const QString& shot) {
    std::vector<int> still;
    QElapsedTimer timer;
    timer.start();
    do {
      const QImage first(testsupport::grabDisplayWindowPng(window_, shot + "_1"));
      QThread::msleep(1000);
      const QImage second(testsupport::grabDisplayWindowPng(window_, shot + "_2"));
      still = demo_e2e::stillCells(first, second, cameraCells());
    } while (!still.empty() && timer.elapsed() < timeoutMs);
    return still;
  }
  std::string stillMessage(const std::vector<int>& still) {
    return std::to_string(still.size()) + " camera cells without a moving picture, the first " +
           std::to_string(still.empty() ? 0 : still.front() + 1) + "; the client's log ends with:\n" + clientLogTail();
  }

  static constexpr const char* kStreamStart = "livestream.cgi?streamid=10";
  static constexpr const char* kFrontDoorRevealed = "列表选择已显示画面 device=DEMO-000101-FRONT ";
  TestDisplay::WindowId window_ = 0;
  TestDisplay::Rect home_rect_;
  qsizetype camsimLogBeforePlayAll_ = 0;
  size_t frontDoorRevealsBeforePlayAll_ = 0;
};

}  // namespace demo_e2e
