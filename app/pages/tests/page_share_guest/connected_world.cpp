/*
 * Wires the guest service and the media service to a fake peer factory, fake devices and one
 * settings store in a temporary directory, then plays the sender's part by hand. join() writes a
 * share straight into the service's state, and showPicture() turns an image into an I420 frame and
 * pushes it into the sinks registered on the fake video track. That path needs the constructor's
 * work: the renderer is initialised first and then given a stream that already holds the track.
 * The free functions supply the data to go with it: targets, a diagnostics sample and a drawn
 * page.
 */
#include "connected_world.h"

#include <QCoreApplication>
#include <QPainter>

#include "core/service_locator.h"
#include "layout_geometry/layout_geometry.h"
#include "services/page_share_guest/page_share_guest_media_stream.h"

namespace pages::connected_test {

// A count of zero or less gives an empty list.
std::vector<page_share::PageShareDeviceTarget> targetsFor(int cells) {
  std::vector<page_share::PageShareDeviceTarget> targets;
  for (int i = 0; i < cells; ++i) {
    targets.push_back({i, "CAM-" + std::to_string(i), "Camera " + std::to_string(i), 0, false, -1});
  }
  return targets;
}

ConnectedWorld::ConnectedWorld(shell::AppThemeMode theme) {
  auto& controller =
      core::Locator::global().put<shell::AppThemeController>(std::make_shared<shell::AppThemeController>(nullptr));
  (void)controller.setThemeMode(theme);
  box_ = core::KvStore::open(dir_.filePath("settings.sqlite").toStdString());
  // The lambda captures this and looks the store up at each call, so the world has to stay at its
  // address while the services live.
  media = std::make_shared<services::PageShareGuestMediaService>(factory, devices, [this] { return box_.get(); });
  services::PageShareGuestEnvironment environment;
  environment.settingsBox = [this] { return box_.get(); };
  environment.preferences = []() -> const core::KvStore* { return nullptr; };
  environment.protector = [] { return std::shared_ptr<const core::SecretProtector>(); };
  environment.userProvider = []() -> model::IUserProvider* { return nullptr; };
  environment.hostName = [] { return QStringLiteral("test-receiver"); };
  environment.connectSocket = services::PageShareGuestSignalSocket::connect;  // a join's own sender
  // The service gets the same media object as the tests, so a state set through setMedia() is the
  // one it holds.
  environment.media = media;
  service = std::make_unique<services::PageShareGuestService>(std::move(environment));
  media->renderer().initialize();
  auto stream = std::make_shared<services::PageShareGuestMediaStream>("page");
  videoTrack_ = std::make_shared<media_test::FakeTrack>("video", "video0");
  stream->addTrack(videoTrack_);
  media->renderer().setSourceStream(stream);
}

// Members are destroyed only after this body, so the renderer lets go while its stream's track and
// the media service still exist.
ConnectedWorld::~ConnectedWorld() { media->renderer().dispose(); }

// No request is sent. The connection is set before the targets, so whoever reacts to the targets
// already finds the new layout and permissions. A null senderName leaves the sender unnamed.
void ConnectedWorld::join(int64_t layoutType, std::vector<page_share::PageShareDeviceTarget> targets, bool listen,
                          bool talk, std::optional<std::string> senderName) {
  services::PageShareGuestConnection connection;
  connection.sessionId = "session-0123456789abcdef";
  connection.senderInstanceId = "sender-0123456789abcdefghij";
  connection.title = "Lobby";
  connection.senderDisplayName = std::move(senderName);
  connection.permissions.listenDeviceAudio = listen;
  connection.permissions.requestTalkToDevice = talk;
  connection.layoutType = layoutType;
  connection.deviceTargets = targets;
  state().activeConnection.set(connection);
  state().deviceTargets.set(std::move(targets));
}

void ConnectedWorld::showPicture(const QImage& picture) {
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
  // Chroma covers blocks of 2x2 pixels, so an odd last column or row is cut off: 1281x721 becomes
  // 1280x720.
  const int w = rgb.width() & ~1;
  const int h = rgb.height() & ~1;
  std::vector<uint8_t> y(size_t(w * h)), u(size_t(w * h / 4)), v(size_t(w * h / 4));
  for (int row = 0; row < h; ++row) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(row));
    for (int col = 0; col < w; ++col) {
      const int r = qRed(line[col]), g = qGreen(line[col]), b = qBlue(line[col]);
      // Integer BT.601 in limited range: white gives (220 * 255 + 128) >> 8 = 219, plus 16 = 235,
      // and black gives 16.
      y[size_t(row * w + col)] = uint8_t(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
      if (row % 2 == 0 && col % 2 == 0) {
        // The block's top left pixel stands for all four, without averaging. The weights of each
        // sum cancel out, so any grey gives 128.
        const size_t at = size_t((row / 2) * (w / 2) + col / 2);
        u[at] = uint8_t(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
        v[at] = uint8_t(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
      }
    }
  }
  // The frame only points into the three vectors, so it is valid no longer than this call.
  const rtc::I420Frame frame{w, h, y.data(), w, u.data(), w / 2, v.data(), w / 2};
  for (const auto& sink : videoTrack_->videoSinks) {
    if (auto live = sink.lock()) live->onFrame(frame);
  }
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

services::PageShareGuestMediaDiagnostics liveDiagnostics() {
  services::PageShareGuestMediaDiagnostics d;
  d.connectionState = "connected";
  d.iceState = "completed";
  d.packetsReceived = 5120;
  d.packetsLost = 3;
  d.framesReceived = 300;
  d.bytesReceived = 1048576;
  // The fractions show the panel's rounding: 4.25 reads 4.3, 2048.06 reads 2048.1 and 14.96 reads
  // 15.0.
  d.jitterMs = 4.25;
  d.bitrateKbps = 2048.06;
  d.framesDecoded = 298;
  d.decodeFps = 14.96;
  d.framesDropped = 2;
  d.keyFramesDecoded = 1;
  d.statsAvailable = true;
  d.sampleTime = QDateTime(QDate(2026, 12, 21), QTime(23, 4, 5));
  return d;
}

QImage sharedPagePicture(int layoutType, int frame, QSize size) {
  QImage picture(size, QImage::Format_RGB32);
  QPainter p(&picture);
  QLinearGradient sky(0, 0, size.width(), size.height());
  const int shift = (frame * 37) % 255;
  sky.setColorAt(0, QColor::fromHsv(shift, 120, 110));
  sky.setColorAt(1, QColor::fromHsv((shift + 90) % 360, 140, 60));
  p.fillRect(picture.rect(), sky);
  const int cells = layout_geometry::CellsOfLayout(layoutType);
  QFont font = p.font();
  // With a grid of 3 and a height of 720 this is 720 / 18 = 40 pixels; small pictures stop at 12.
  font.setPixelSize(std::max(12, size.height() / (layout_geometry::kLayouts[size_t(std::max(layoutType, 0))].grid * 6)));
  p.setFont(font);
  for (int cell = 0; cell < cells; ++cell) {
    layout_geometry::Rect r;
    if (!layout_geometry::CellRect(layoutType, cell, float(size.width()), float(size.height()), &r)) continue;
    const QRectF area(r.x, r.y, r.w, r.h);
    p.setPen(QPen(QColor(230, 230, 230), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(area.adjusted(1, 1, -1, -1));
    // A moving dot in each cell: two pictures a frame apart differ.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 200, 60));
    // Repeats every 20 frames, so frames 1 and 21 put the dot in the same place.
    const qreal t = (frame % 20) / 20.0;
    p.drawEllipse(QPointF(area.left() + area.width() * (0.15 + 0.7 * t), area.top() + area.height() * 0.35), 6, 6);
    p.setPen(Qt::white);
    p.drawText(area.adjusted(8, 6, -8, -6), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("CH %1").arg(cell + 1));
  }
  return picture;
}

}  // namespace pages::connected_test
