// The baseline of bench_cloud_timeline_click, one run per process: what a click on a
// cloud recording needs on the simulators alone, without the client: the recording's
// address from the cloud area ("/cloudarea/D004/file/url"), the GET of that address and
// the first picture of the ".kq" records decoded with libavcodec as they arrive. Prints
// the seconds they took.
//   bench_cloud_timeline_click_baseline CLIENT_CONFIG CLOUD_FIXTURE DEVICE_ID KEY
#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "media/device_frame_head.h"

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// A head announcing more than 8 MiB (8 << 20 bytes) is taken as damage, so a corrupt length does
// not keep feed() collecting bytes for a record that never completes.
constexpr uint32_t kLargestFrame = 8 << 20;
constexpr int kTimeoutMs = 20000;

// Parses without exceptions: a missing or malformed file gives a discarded value, which main()
// notices because is_object() is false for it.
Json readJson(const char* path) {
  std::ifstream in(path);
  return Json::parse(in, nullptr, false);
}

// Extends the default authorities instead of replacing them, so hosts with ordinary public
// certificates still verify.
QSslConfiguration trusting(const std::string& caFile) {
  QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
  auto authorities = ssl.caCertificates();
  authorities += QSslCertificate::fromPath(QString::fromStdString(caFile));
  ssl.setCaCertificates(authorities);
  return ssl;
}

// The device's cloud access key in the cloud's fixture.
std::string licenseKeyOf(const Json& fixture, const std::string& deviceId) {
  for (const Json& device : fixture.value("devices", Json::array()))
    if (device.value("did", "") == deviceId && device.value("cloud", Json::object()).is_object())
      return device["cloud"].value("licenseKey", "");
  // An unknown device ends here with an empty key, which main() treats as a setup error.
  return {};
}

// The first decoded picture of ".kq" records fed piece by piece.
class FirstPicture {
 public:
  // A missing decoder, or one that does not open, leaves context_ empty; nothing is thrown, so
  // ready() must be checked before the first feed().
  FirstPicture() {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    context_.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (context_ && avcodec_open2(context_.get(), codec, nullptr) < 0) context_.reset();
  }
  bool ready() const { return context_ && packet_ && frame_; }
  // False once the records are damaged; `decoded` tells whether a picture came.
  bool feed(const QByteArray& bytes) {
    // Network pieces do not line up with records, so bytes are gathered here and a record may span
    // several calls.
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    size_t at = 0;
    while (!decoded && buffer_.size() - at >= media::kFrameHeadSize) {
      const media::DeviceFrameHead head = media::ParseFrameHead(buffer_.data() + at);
      if (head.startCode != media::kFrameStartCode || head.length > kLargestFrame) return false;
      // The timestamp, when a record has one, sits between head and payload; it counts towards the
      // record's size but must not reach the decoder.
      const size_t stamp = head.hasTimestamp() ? media::kFrameTimestampSize : 0;
      const size_t whole = media::kFrameHeadSize + stamp + head.length;
      // An incomplete record stays in the buffer without moving `at`; the next call parses its
      // head again with more bytes behind it.
      if (buffer_.size() - at < whole) break;
      if (head.type == media::kFrameH264Key || head.type == media::kFrameH264) {
        // The packet only borrows these bytes, so buffer_ must not change until the decoder has
        // been called; that is why consumed records are erased after the loop.
        packet_->data = buffer_.data() + at + media::kFrameHeadSize + stamp;
        packet_->size = static_cast<int>(head.length);
        // A refused packet or a decoder that wants more input is not an error here: the loop goes
        // on to the next record.
        if (avcodec_send_packet(context_.get(), packet_.get()) == 0 &&
            avcodec_receive_frame(context_.get(), frame_.get()) == 0)
          decoded = true;
      }
      // Records of other types are stepped over by the same sum, without being decoded.
      at += whole;
    }
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<long>(at));
    return true;
  }
  bool decoded = false;

 private:
  // FFmpeg's free functions take the address of a pointer and null it; the deleters hand them
  // their own parameter copy.
  struct ContextFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
  };
  struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
  };
  struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
  };
  std::unique_ptr<AVCodecContext, ContextFree> context_;
  std::unique_ptr<AVPacket, PacketFree> packet_{av_packet_alloc()};
  std::unique_ptr<AVFrame, FrameFree> frame_{av_frame_alloc()};
  std::vector<uint8_t> buffer_;
};

// Waits for the reply, at most kTimeoutMs.
void await(QNetworkReply* reply) {
  // The loop is also the context of the timer, so a timer still pending when this function returns
  // has no effect. After a timeout the reply is simply unfinished, and the caller has to judge it
  // by its content.
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(kTimeoutMs, &loop, &QEventLoop::quit);
  // A reply that has already finished does not signal again; without this check the loop would sit
  // out the whole timeout.
  if (!reply->isFinished()) loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: bench_cloud_timeline_click_baseline CLIENT_CONFIG CLOUD_FIXTURE DEVICE_ID KEY\n");
    return 2;
  }
  QCoreApplication app(argc, argv);
  const Json config = readJson(argv[1]);
  const Json fixture = readJson(argv[2]);
  const std::string deviceId = argv[3];
  const std::string key = argv[4];
  // value() throws on anything but an object, so the fixture is checked before it is searched.
  const std::string licenseKey = fixture.is_object() ? licenseKeyOf(fixture, deviceId) : "";
  if (!config.is_object() || licenseKey.empty()) {
    std::fprintf(stderr, "unreadable configuration, or no cloud access key for %s\n", deviceId.c_str());
    return 2;
  }
  QNetworkAccessManager network;
  const QSslConfiguration ssl = trusting(config.value("extraCaFile", ""));
  FirstPicture picture;
  if (!picture.ready()) {
    std::fprintf(stderr, "no H.264 decoder\n");
    return 2;
  }

  // The clock starts once the files are read and the decoder is open, so that setup is left out of
  // the printed time.
  const auto start = Clock::now();
  QNetworkRequest ask(QUrl(QString::fromStdString("https://" + config.value("defaultMainHost", "") +
                                                  "/cloudarea/D004/file/url")));
  ask.setSslConfiguration(ssl);
  ask.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
  ask.setRawHeader("api-version", "2");
  // Exactly one key is asked for, hence only element 0 of the answer is read below.
  const Json body = {{"licenseKey", licenseKey}, {"uid", deviceId}, {"time", Json::array({key})}};
  std::unique_ptr<QNetworkReply> asked(network.post(ask, QByteArray::fromStdString(body.dump())));
  await(asked.get());
  const Json files = Json::parse(asked->readAll().toStdString(), nullptr, false);
  if (asked->error() != QNetworkReply::NoError || !files.is_array() || files.empty() || !files[0].is_object() ||
      !files[0].contains("url") || !files[0]["url"].is_string()) {
    std::fprintf(stderr, "no address for %s: %s\n", key.c_str(), asked->errorString().toStdString().c_str());
    return 1;
  }

  QNetworkRequest get(QUrl(QString::fromStdString(files[0]["url"].get<std::string>())));
  get.setSslConfiguration(ssl);
  std::unique_ptr<QNetworkReply> fetched(network.get(get));
  QEventLoop loop;
  bool damaged = false;
  // Connecting after get() loses nothing, since the reply's signals need the event loop, which
  // first runs in exec() below.
  QObject::connect(fetched.get(), &QNetworkReply::readyRead, &loop, [&] {
    if (!picture.feed(fetched->readAll())) damaged = true;
    // The first picture ends the wait, so the rest of the recording is not downloaded. Damage ends
    // it too, as no later piece could be parsed.
    if (picture.decoded || damaged) loop.quit();
  });
  QObject::connect(fetched.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(kTimeoutMs, &loop, &QEventLoop::quit);
  loop.exec();
  // Taken before abort(), so that dropping the connection is not measured.
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  fetched->abort();
  // Timeouts and failed downloads also end up here, because they leave no picture. Exit code 1
  // means a failed run, 2 a setup problem.
  if (!picture.decoded) {
    std::fprintf(stderr, "no decoded picture from %s%s\n", key.c_str(), damaged ? " (damaged records)" : "");
    return 1;
  }
  std::printf("%.4f\n", seconds);
  return 0;
}
