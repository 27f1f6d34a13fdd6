// Helpers of the grid's camsim screenshot tests: the test display, waiting, camsim
// cameras, pixel checks.
#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "camsim_fixture.h"
#include "p2p/command_wire.h"
#include "p2p/p2p_client.h"
#include "qt_main_thread_runner.h"

namespace video_grid {
namespace camsim_shots {

// Points the process at the test display, with a configuration folder of its own (kept
// by `configHome`) and the main-thread runner the player posts through; false when the
// tests run without a display.
inline bool useTestDisplay(const QTemporaryDir& configHome) {
  const char* display = std::getenv("CORVANE_TEST_DISPLAY");
  if (display == nullptr || *display == '\0') return false;
  setenv("DISPLAY", display, 1);
  setenv("XDG_CONFIG_HOME", configHome.path().toUtf8().constData(), 1);
  IMainThreadRunner::setInstance(std::make_unique<playertest::QtMainThreadRunner>());
  return true;
}

inline bool waitUntil(const std::function<bool()>& done, int seconds = 20) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents();
    QThread::msleep(5);
  }
  return true;
}

inline void pump(int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    QCoreApplication::processEvents();
    QThread::msleep(5);
  }
}

inline nlohmann::json camera(const std::string& id) {
  return {{"id", id}, {"password", "pw"}, {"media", {{"width", 640}, {"height", 360}, {"fps", 15}}}};
}

inline int64_t connect(const testsupport::CamsimFixture& camsim, const std::string& device) {
  int64_t handle = 0;
  EXPECT_EQ(p2p_client_create(device.c_str(), &handle), P2P_OK);
  EXPECT_EQ(p2p_client_connect(handle, camsim.initString().c_str(), 5000), P2P_OK);
  for (const std::string& message :
       {p2p::wire::encodeCommand(p2p::wire::kRequestLogin, p2p::wire::encodeLogin("admin", "pw")),
        p2p::wire::encodeCommand(p2p::wire::kRequestCgi, "livestream.cgi?streamid=10&substream=1&")}) {
    EXPECT_EQ(p2p_client_write(handle, 0, message.data(), static_cast<int>(message.size())),
              static_cast<int>(message.size()));
  }
  return handle;
}

struct Stats {
  double mean = 0;
  double spread = 0;  // standard deviation of the grey levels
};

inline Stats statsOf(const QImage& image, const QRect& region) {
  double sum = 0;
  double squares = 0;
  int n = 0;
  for (int y = region.top(); y <= region.bottom(); y += 2) {
    for (int x = region.left(); x <= region.right(); x += 2) {
      const QColor c = image.pixelColor(x, y);
      const double grey = (c.red() + c.green() + c.blue()) / 3.0;
      sum += grey;
      squares += grey * grey;
      ++n;
    }
  }
  if (n == 0) return {};
  const double mean = sum / n;
  return {mean, std::sqrt(std::max(0.0, squares / n - mean * mean))};
}

// Colour edges along the row at 3/4 of the cell's height (below the moving box): the
// camera's bars; a zoomed picture shows fewer, wider bars.
inline int barEdges(const QImage& image, const QRect& cell) {
  const int y = cell.top() + cell.height() * 3 / 4;
  int edges = 0;
  QColor last = image.pixelColor(cell.left() + 6, y);
  for (int x = cell.left() + 7; x < cell.right() - 6; ++x) {
    const QColor c = image.pixelColor(x, y);
    if (std::abs(c.red() - last.red()) + std::abs(c.green() - last.green()) + std::abs(c.blue() - last.blue()) > 150) {
      ++edges;
    }
    last = c;
  }
  return edges;
}

}  // namespace camsim_shots
}  // namespace video_grid
