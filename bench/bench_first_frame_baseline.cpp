// The baseline of bench_first_frame, one run per process: the steps from sign-in to
// the first live picture on the simulators alone, without the client: the account
// sign-in at the cloud (account text, then password), the device list, a P2P session
// to the first camera with its login and live stream, and the first decoded picture.
// Prints the seconds they took.
//   bench_first_frame_baseline CLIENT_CONFIG CAMSIM_FIXTURE
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUuid>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "p2p/command_wire.h"
#include "p2p/p2p_client.h"
#include "p2p_baseline.h"

namespace {

using bench_p2p::readJson;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

class Cloud {
 public:
  explicit Cloud(const Json& config) : base_("https://" + config.value("defaultMainHost", "")) {
    accessKey_ = config.value("accountAccessKey", "");
    secretKey_ = config.value("accountSecretKey", "");
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    auto authorities = ssl.caCertificates();
    authorities += QSslCertificate::fromPath(QString::fromStdString(config.value("extraCaFile", "")));
    ssl.setCaCertificates(authorities);
    ssl_ = ssl;
  }

  // The answer's JSON, or null on a transport or HTTP error.
  Json post(const std::string& path, const Json& body, const std::optional<std::pair<std::string, std::string>>& user) {
    QNetworkRequest request(QUrl(QString::fromStdString(base_ + path)));
    request.setSslConfiguration(ssl_);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    const std::pair<const char*, std::string> client[] = {
        {"client_version", "0.8.5"}, {"client_mark", "CORVANE"}, {"client_number", "1"},
        {"client_uuid", uuid_},      {"client_Model", "linux"},  {"client_name", "bench"},
        {"oemid", "PRENTOL"},        {"language", "en"},         {"zone", "Etc/UTC"}, {"country_code", "156"},
        {"client_type", "3"}};
    for (const auto& [name, value] : client) request.setRawHeader(name, QByteArray::fromStdString(value));
    if (user) {
      request.setRawHeader("uid", QByteArray::fromStdString(user->first));
      request.setRawHeader("token", QByteArray::fromStdString(user->second));
    } else {
      const std::string timestamp = std::to_string(std::time(nullptr));
      const std::string ran = std::to_string(std::random_device()() % 900000 + 100000);
      const QByteArray sign =
          QCryptographicHash::hash(QByteArray::fromStdString(secretKey_ + timestamp + ran), QCryptographicHash::Md5)
              .toHex();
      request.setRawHeader("AccessKey", QByteArray::fromStdString(accessKey_));
      request.setRawHeader("timestamp", QByteArray::fromStdString(timestamp));
      request.setRawHeader("ran", QByteArray::fromStdString(ran));
      request.setRawHeader("encryp", sign);
    }
    std::unique_ptr<QNetworkReply> reply(network_.post(request, QByteArray::fromStdString(body.dump())));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    if (reply->error() != QNetworkReply::NoError) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), reply->errorString().toStdString().c_str());
      return Json();
    }
    const std::string text = reply->readAll().toStdString();
    const Json answer = Json::parse(text, nullptr, false);
    if (answer.is_discarded()) std::fprintf(stderr, "%s: not JSON: %.200s\n", path.c_str(), text.c_str());
    return answer;
  }

 private:
  std::string base_, accessKey_, secretKey_;
  std::string uuid_ = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
  QSslConfiguration ssl_;
  QNetworkAccessManager network_;
};

constexpr int kVideoChannel = 1;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_first_frame_baseline CLIENT_CONFIG CAMSIM_FIXTURE\n");
    return 2;
  }
  QCoreApplication app(argc, argv);
  const Json config = readJson(argv[1]);
  const Json cameras = readJson(argv[2]);
  if (!config.is_object() || !cameras.is_object() || !config.contains("demoAccount")) {
    std::fprintf(stderr, "unreadable configuration or fixture\n");
    return 2;
  }
  const std::string account = config["demoAccount"].value("account", "");
  const std::string password = config["demoAccount"].value("password", "");
  const std::string initString = config["p2p"]["initStrings"].value("DEMO", "");

  const auto start = Clock::now();
  Cloud cloud(config);
  const Json id = cloud.post("/user/login/textOfId", {{"text", account}, {"oemid", "PRENTOL"}, {"skipName", false}},
                             std::nullopt);
  const std::string uid = id.is_object() ? id["data"].value("uid", "") : "";
  const Json signIn = cloud.post("/user/login/common", {{"uid", uid}, {"password", password}}, std::nullopt);
  const std::string token = signIn.is_object() ? signIn["data"].value("token", "") : "";
  if (token.empty()) {
    std::fprintf(stderr, "sign-in failed: %s %s\n", id.dump().c_str(), signIn.dump().c_str());
    return 1;
  }
  const Json list = cloud.post("/device/v2/show", {{"authkey", token}, {"userid", std::stoll(uid)}},
                               std::make_pair(uid, token));
  if (!list.is_array() && !list.is_object()) {
    std::fprintf(stderr, "no device list: %.300s\n", list.dump().c_str());
    return 1;
  }

  // The first always-on camera of the fleet, as the simulator serves it.
  std::string cameraId, cameraPassword;
  for (const Json& device : cameras["devices"])
    if (device.value("kind", "") == "camera") {
      cameraId = device.value("id", "");
      cameraPassword = device.value("password", "");
      break;
    }
  if (list.dump().find(cameraId) == std::string::npos) {
    std::fprintf(stderr, "the device list does not hold %s\n", cameraId.c_str());
    return 1;
  }
  p2p_handle handle = 0;
  p2p_client_create(cameraId.c_str(), &handle);
  bool ok = p2p_client_connect(handle, initString.c_str(), 5000) == P2P_OK;
  if (ok) {
    const std::string login =
        p2p::wire::encodeCommand(p2p::wire::kRequestLogin, p2p::wire::encodeLogin("admin", cameraPassword));
    const std::string live = p2p::wire::encodeCommand(p2p::wire::kRequestCgi, "livestream.cgi?streamid=10&substream=0&");
    p2p_client_write(handle, 0, login.data(), int(login.size()));
    p2p_client_write(handle, 0, live.data(), int(live.size()));
    ok = bench_p2p::firstDecodedPicture(handle, kVideoChannel);
  }
  return bench_p2p::finishRun(handle, ok, start, cameraId);
}
