/*
 * Reads each kernel table as text and scans its rows for a pair of ports, giving the uid of the
 * first match. A file that cannot be opened counts as an empty table, so the search goes on to the
 * next one.
 */
#include "shell/startup/socket_owner.h"

#include <QFile>
#include <QList>

namespace shell {
namespace {

constexpr qint64 kMaxTableBytes = 16 * 1024 * 1024;

// "0100007F:1F90" → 0x1F90.
std::optional<uint16_t> portOf(const QByteArray& address) {
  const qsizetype colon = address.lastIndexOf(':');
  if (colon < 0) return std::nullopt;
  bool ok = false;
  const uint value = address.mid(colon + 1).toUInt(&ok, 16);
  if (!ok || value > 0xFFFF) return std::nullopt;
  return uint16_t(value);
}

QByteArray readTable(const char* path) {
  QFile file(QString::fromLatin1(path));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.read(kMaxTableBytes);  // proc files report no size: read up to the cap
}

}  // namespace

std::optional<uint32_t> ownerInSocketTable(const QByteArray& table, uint16_t peerPort, uint16_t localPort) {
  const QList<QByteArray> lines = table.split('\n');
  // Starts at 1 to skip the header line; the empty piece after the last newline fails the field
  // count below.
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QList<QByteArray> fields = lines[i].simplified().split(' ');
    // sl local rem st queues timer retransmits uid ...
    if (fields.size() < 8) continue;
    // The peer's own row is wanted, so its port is in the local column and ours in the remote one.
    // A malformed address gives none, which equals no port, so its row is skipped.
    if (portOf(fields[1]) != peerPort || portOf(fields[2]) != localPort) continue;
    bool ok = false;
    const qulonglong uid = fields[7].toULongLong(&ok);
    if (ok && uid <= 0xFFFFFFFFull) return uint32_t(uid);
  }
  return std::nullopt;
}

std::optional<uint32_t> loopbackPeerOwner(uint16_t peerPort, uint16_t localPort) {
  for (const char* path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    if (const auto owner = ownerInSocketTable(readTable(path), peerPort, localPort)) return owner;
  }
  return std::nullopt;
}

}  // namespace shell
