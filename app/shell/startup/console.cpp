/*
 * Encodes each line with its newline into one UTF-8 buffer, hands it over in a single write and
 * flushes the stream chosen.
 */
#include "shell/startup/console.h"

#include <cstdio>

namespace shell {
namespace {

void writeLine(std::FILE* stream, const QString& line) {
  const QByteArray bytes = line.toUtf8() + '\n';
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
  std::fflush(stream);
}

}  // namespace

void consolePrint(const QString& line) { writeLine(stdout, line); }
void consoleError(const QString& line) { writeLine(stderr, line); }

}  // namespace shell
