/*
 * Judges a peer by its address and its first HTTP bytes, and builds the empty answer for a
 * refusal. The functions keep no state: the head reader starts from the first byte on each call,
 * so a caller can repeat it with a longer buffer while the state is `incomplete`.
 */
#include "page_share/page_share_lan_admission.h"

#include <QList>
#include <QString>

namespace page_share {

namespace {

bool isIpv4Lan(const QString& dotted) {
  const QStringList parts = dotted.split('.');
  if (parts.size() != 4) return false;
  int numbers[4] = {};
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    numbers[i] = parts[i].toInt(&ok);
    if (!ok) return false;
  }
  return numbers[0] == 10 || numbers[0] == 127 || (numbers[0] == 172 && numbers[1] >= 16 && numbers[1] <= 31) ||
         (numbers[0] == 192 && numbers[1] == 168) || (numbers[0] == 169 && numbers[1] == 254);
}

// The comma-separated tokens of a header value, trimmed and lower-cased.
bool headerHasToken(const QByteArray& value, const QByteArray& token) {
  // `token` must be given in lower case. "keep-alive, Upgrade" contains "upgrade".
  for (const QByteArray& part : value.split(',')) {
    if (part.trimmed().toLower() == token) return true;
  }
  return false;
}

}  // namespace

bool isLanAddress(const QHostAddress& address) {
  if (address.isNull()) return false;
  bool mapped = false;
  const quint32 v4 = address.toIPv4Address(&mapped);
  // The flag is also true for a plain IPv4 address, so both forms are judged here and the tests
  // below see IPv6 alone.
  if (mapped) return isIpv4Lan(QHostAddress(v4).toString());
  if (address.isLoopback() || address.isLinkLocal()) return true;
  const QString text = address.toString().toLower();
  return text.startsWith("fc") || text.startsWith("fd");
}

HttpRequestHead readHttpRequestHead(const QByteArray& bytes) {
  HttpRequestHead head;
  const qsizetype end = bytes.indexOf("\r\n\r\n");
  // The blank line counts towards the cap: found at 8188 it just fits (8188 + 4 = 8192), at 8189
  // the head is too large. Without a blank line, 8192 bytes received are enough to give up.
  if (end < 0 || static_cast<std::size_t>(end) + 4 > kMaxHttpRequestHeadBytes) {
    head.state = (end >= 0 || static_cast<std::size_t>(bytes.size()) >= kMaxHttpRequestHeadBytes)
                     ? HttpRequestHead::State::tooLarge
                     : HttpRequestHead::State::incomplete;
    return head;
  }
  const QList<QByteArray> lines = bytes.left(end).split('\n');
  // Splitting at '\n' leaves a '\r' on the line, which trimmed() removes. Two spaces in a row
  // produce an extra empty part and make the request malformed.
  const QList<QByteArray> request = lines.front().trimmed().split(' ');
  if (request.size() != 3 || !request[2].startsWith("HTTP/1.") || request[0].isEmpty() || request[1].isEmpty()) {
    head.state = HttpRequestHead::State::malformed;
    return head;
  }
  head.method = request[0].toStdString();
  const qsizetype query = request[1].indexOf('?');
  head.path = (query >= 0 ? request[1].left(query) : request[1]).toStdString();
  bool upgrade = false;
  bool connectionUpgrade = false;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const qsizetype colon = lines[i].indexOf(':');
    // Rejects a line without a colon as well as one with an empty name.
    if (colon <= 0) {
      head.state = HttpRequestHead::State::malformed;
      return head;
    }
    const QByteArray name = lines[i].left(colon).trimmed().toLower();
    const QByteArray value = lines[i].mid(colon + 1).trimmed();
    // Or-ing with the earlier result lets a header appear several times; one matching line is
    // enough.
    if (name == "upgrade") upgrade = upgrade || headerHasToken(value, "websocket");
    if (name == "connection") connectionUpgrade = connectionUpgrade || headerHasToken(value, "upgrade");
  }
  head.webSocketUpgrade = head.method == "GET" && upgrade && connectionUpgrade;
  head.state = HttpRequestHead::State::complete;
  return head;
}

QByteArray httpEmptyAnswer(int status) {
  // A status other than 403 or 404 gets the 503 reason text.
  const char* reason = status == 403 ? "Forbidden" : status == 404 ? "Not Found" : "Service Unavailable";
  return "HTTP/1.1 " + QByteArray::number(status) + " " + reason +
         "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

}  // namespace page_share
