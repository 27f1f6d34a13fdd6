// A sender for the receiver's tests that speaks WebSocket by hand on 127.0.0.1: it plays
// the sender's handshake and channel, can send what a real one never would, and sees
// every frame the receiver sends (pings and close codes included).
#pragma once

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QtEndian>
#include <optional>
#include <string>
#include <vector>

#include "page_share/page_share_lan_crypto.h"
#include "page_share/page_share_lan_records.h"

namespace page_share_test {

using namespace page_share;

// Plays the server side of one WebSocket connection at the byte level, so that a test decides what
// goes over the wire and when. Incoming bytes pass through read, which answers the HTTP upgrade
// once and then stores each unmasked frame; the accessors only look through that store. The first
// text frame is the plain hello, and acknowledge must answer it before anything can be sealed or
// opened. Everything runs on the Qt event loop, so a test has to wait through it to see new
// frames.
class HostileSender {
 public:
  struct Frame {
    int opcode = 0;
    QByteArray payload;
  };

  // Listens on `address` (loopback unless given).
  explicit HostileSender(const QHostAddress& address = QHostAddress(QHostAddress::LocalHost))
      : identity_(*lan_crypto_steps::_generateEcKeyPair().value) {
    // Port 0 lets the system choose a free one, which endpoint then reports.
    EXPECT_TRUE(server_.listen(address, 0));
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      // Meant for a single connection: the buffer and the upgrade flag are not reset for a second
      // one. The socket belongs to the server.
      connection_ = server_.nextPendingConnection();
      QObject::connect(connection_, &QTcpSocket::readyRead, [this] { read(); });
      QObject::connect(connection_, &QTcpSocket::disconnected, [this] { disconnected = true; });
    });
  }

  PageShareLanEndpoint endpoint() const {
    return PageShareLanEndpoint{identity_.senderId(), identity_.publicKeyEncoded(),
                                server_.serverAddress().toString().toStdString(), server_.serverPort()};
  }

  // The hello as sent, once it came.
  std::optional<Json> hello() const {
    for (const Frame& frame : frames) {
      if (frame.opcode == 1) return parsePageShareJson(frame.payload.toStdString());
    }
    return std::nullopt;
  }
  bool waitForHello() {
    return QTest::qWaitFor([this] { return hello().has_value(); }, 5000);
  }
  // Answers the hello with a helloAck naming `senderId` (the real one when empty) and
  // keeps the sender's end of the channel.
  void acknowledge(std::string senderId = {}) {
    // The hello must have arrived, since its nonce, key and id are all used here.
    const Json hello = *this->hello();
    const std::string serverNonce = *createPageShareLanHandshakeNonce().value;
    // Both sides derive the channel from the two nonces and the keys, so the nonce used here has
    // to be the one sent in the acknowledgement.
    auto made = identity_.createServerChannel(hello["clientNonce"].get<std::string>(),
                                              hello["clientKey"].get<std::string>(), serverNonce);
    ASSERT_TRUE(made.ok());
    channel.emplace(std::move(*made.value));
    OrderedJson ack;
    ack["v"] = 1;
    ack["type"] = "helloAck";
    ack["id"] = hello["id"];
    // Only the name can be false; the key and the nonces stay genuine, so a refusal comes from the
    // receiver's check of the name.
    ack["senderId"] = senderId.empty() ? identity_.senderId() : senderId;
    ack["serverNonce"] = serverNonce;
    sendText(QByteArray::fromStdString(ack.dump()));
  }
  std::string seal(const OrderedJson& map) { return *channel->encryptJson(map).value; }
  void sendText(const QByteArray& payload) { sendFrame(0x81, payload); }
  // Writes one unmasked frame, as a server does. The length takes one byte up to 125, else a
  // marker and two or eight bytes in big-endian order: 300 becomes 126, 0x01, 0x2c.
  void sendFrame(int head, const QByteArray& payload) {
    QByteArray frame;
    frame.append(char(head));
    if (payload.size() < 126) {
      frame.append(char(payload.size()));
    } else if (payload.size() < 65536) {
      frame.append(char(126));
      frame.append(char((payload.size() >> 8) & 0xff)).append(char(payload.size() & 0xff));
    } else {
      frame.append(char(127));
      for (int shift = 56; shift >= 0; shift -= 8) frame.append(char((quint64(payload.size()) >> shift) & 0xff));
    }
    frame.append(payload);
    connection_->write(frame);
  }
  std::vector<Frame> framesOf(int opcode) const {
    std::vector<Frame> found;
    for (const Frame& frame : frames) {
      if (frame.opcode == opcode) found.push_back(frame);
    }
    return found;
  }
  // The code of the receiver's close frame, once one came.
  std::optional<int> closeCode() const {
    const auto closes = framesOf(8);
    if (closes.empty() || closes.front().payload.size() < 2) return std::nullopt;
    // The payload opens with the code in big-endian order, so 0x03 0xe8 reads as 1000; closeReason
    // returns the text after these two bytes.
    return qFromBigEndian<quint16>(closes.front().payload.constData());
  }
  QByteArray closeReason() const {
    const auto closes = framesOf(8);
    return closes.empty() ? QByteArray() : closes.front().payload.mid(2);
  }
  // The sealed maps the receiver sent, opened with the sender's end of the channel.
  std::vector<Json> opened() {
    std::vector<Json> maps;
    const auto texts = framesOf(1);
    // Index 0 is the hello, which is not sealed.
    for (size_t i = 1; i < texts.size(); ++i) {
      // Each text is opened once and its map kept, so this can be polled in a wait. With
      // openedCount_ at 1 and three texts, only index 2 is decrypted; one that fails is counted
      // but adds no map.
      if (openedCount_ < i) {
        auto map = channel->decryptJson(texts[i].payload.toStdString());
        EXPECT_TRUE(map.ok());
        if (map.ok()) openedMaps_.push_back(*map.value);
        openedCount_ = i;
      }
    }
    maps = openedMaps_;
    return maps;
  }

  std::vector<Frame> frames;
  std::optional<PageShareLanSecureChannel> channel;
  bool answerPings = false;  // a pong for every ping, as a live sender gives
  bool disconnected = false;

 private:
  void read() {
    buffer_ += connection_->readAll();
    if (!upgraded_) {
      // The request may arrive in pieces, so nothing is answered until its blank line is there.
      const qsizetype end = buffer_.indexOf("\r\n\r\n");
      if (end < 0) return;
      QByteArray key;
      for (const QByteArray& line : buffer_.left(end).split('\n')) {
        // The header name is matched without regard to case, and trimming removes the carriage
        // return left by the split.
        if (line.toLower().startsWith("sec-websocket-key:")) key = line.mid(18).trimmed();
      }
      const QByteArray accept =
          QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
      connection_->write(
          "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
          "Sec-WebSocket-Accept: " +
          accept + "\r\n\r\n");
      // Keeps whatever followed the request, which may already be the start of a frame.
      buffer_.remove(0, end + 4);
      upgraded_ = true;
    }
    // Client frames: always masked, never fragmented here.
    while (buffer_.size() >= 2) {
      const auto* bytes = reinterpret_cast<const uchar*>(buffer_.constData());
      qsizetype length = bytes[1] & 0x7f;
      qsizetype at = 2;
      if (length == 126) {
        // An incomplete frame stays in the buffer and is parsed from its start again when more
        // bytes come.
        if (buffer_.size() < 4) return;
        length = qFromBigEndian<quint16>(bytes + 2);
        at = 4;
      } else if (length == 127) {
        if (buffer_.size() < 10) return;
        length = qsizetype(qFromBigEndian<quint64>(bytes + 2));
        at = 10;
      }
      if (buffer_.size() < at + 4 + length) return;
      const QByteArray mask = buffer_.mid(at, 4);
      QByteArray payload = buffer_.mid(at + 4, length);
      // The four mask bytes repeat over the payload, so byte 5 is combined with mask byte 1.
      for (qsizetype i = 0; i < payload.size(); ++i) payload[i] = char(payload[i] ^ mask[i % 4]);
      frames.push_back({bytes[0] & 0x0f, payload});
      // 0x8A is a final frame with the pong opcode; a pong has to carry the ping's payload.
      if (answerPings && (bytes[0] & 0x0f) == 9) sendFrame(0x8A, payload);
      buffer_.remove(0, at + 4 + length);
    }
  }

  PageShareLanCryptoIdentity identity_;
  QTcpServer server_;
  QTcpSocket* connection_ = nullptr;
  QByteArray buffer_;
  bool upgraded_ = false;
  size_t openedCount_ = 0;
  std::vector<Json> openedMaps_;
};

}  // namespace page_share_test
