/*
 * Reads back the tab-separated texts a client wrote and turns those shown untranslated into report
 * lines. A test polls for a file gathered late enough, passes its bytes to parseShownTexts and the
 * rows on to untranslated. That check has two routes: hasHan alone judges a language that writes
 * no Han characters, while the key set from keysTranslatedAway judges one that does. No state is
 * kept between calls.
 */
#include "shown_texts.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <set>

namespace demo_e2e {
namespace {

// Texts that are pictures rather than words, the same in every language.
struct Symbol {
  const char* objectName;
  const char* text;
};
constexpr Symbol kSymbols[] = {
    {"languageButton", "文A"},  // the login page's language icon, drawn as text
};

// Name and text must both match, so the same widget showing other Chinese text is still reported.
bool isSymbol(const ShownText& shown) {
  for (const Symbol& symbol : kSymbols)
    if (shown.objectName == QLatin1String(symbol.objectName) && shown.text == QString::fromUtf8(symbol.text)) return true;
  return false;
}

// Works on bytes before decoding, which is sound because no byte of a multi-byte UTF-8 character
// equals a backslash. An unlisted escape gives the escaped character itself, so two backslashes
// become one; a lone backslash at the end stays.
QString unescaped(const QByteArray& text) {
  QByteArray out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[++i];
    out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return QString::fromUtf8(out);
}

QJsonObject table(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

}  // namespace

std::vector<ShownText> parseShownTexts(const QByteArray& file) {
  std::vector<ShownText> shown;
  for (const QByteArray& line : file.split('\n')) {
    const QList<QByteArray> parts = line.split('\t');
    // The head line "refreshed 1700" and the empty piece after the last line break have one part
    // each, so both drop out here.
    if (parts.size() != 5) continue;
    shown.push_back({QString::fromUtf8(parts[0]), QString::fromUtf8(parts[1]), QString::fromUtf8(parts[2]),
                     QString::fromUtf8(parts[3]), unescaped(parts[4])});
  }
  return shown;
}

QByteArray textsGatheredSince(const QString& path, qint64 since, int timeoutMs) {
  QElapsedTimer waited;
  waited.start();
  do {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
      const QByteArray head = file.readLine();
      bool number = false;
      const qint64 gathered = head.startsWith("refreshed ") ? head.mid(10).trimmed().toLongLong(&number) : -1;
      // Strictly later, since a gathering stamped with the same millisecond may predate the step.
      // A head without a full number is read again next round.
      if (number && gathered > since) return head + file.readAll();
    }
    QThread::msleep(50);
  } while (waited.elapsed() < timeoutMs);
  return {};
}

QByteArray textsGatheredNow(const QString& path) {
  return textsGatheredSince(path, QDateTime::currentMSecsSinceEpoch(), kTextsGatheredMs);
}

// toUcs4 joins surrogate pairs, so a character such as U+20000 is compared as one value. Kana lie
// outside these ranges.
bool hasHan(const QString& text) {
  for (const char32_t c : text.toUcs4())
    if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF) ||
        (c >= 0x20000 && c <= 0x2FA1F))
      return true;
  return false;
}

QSet<QString> keysTranslatedAway(const QString& tablesFolder, const QString& language) {
  const QJsonObject chinese = table(tablesFolder + QStringLiteral("/zh_CN.json"));
  const QJsonObject translated = table(tablesFolder + QLatin1Char('/') + language + QStringLiteral(".json"));
  QSet<QString> keys;
  // A key absent from the language's table reads as an empty text, differs from its key and is
  // therefore included.
  for (auto it = chinese.begin(); it != chinese.end(); ++it)
    if (translated.value(it.key()).toString() != it.key() && hasHan(it.key())) keys.insert(it.key());
  return keys;
}

std::vector<std::string> untranslated(const std::vector<ShownText>& shown, const QString& page, bool writesHan,
                                      const QSet<QString>& chineseKeys) {
  // The set drops repeated lines and sorts the report.
  std::set<std::string> found;
  for (const ShownText& text : shown) {
    if (isSymbol(text)) continue;
    const bool wrong = writesHan ? chineseKeys.contains(text.text.trimmed()) : hasHan(text.text);
    if (!wrong) continue;
    found.insert((page + QStringLiteral(": ") + text.objectName + QStringLiteral(" (") + text.className +
                  QStringLiteral(" in ") + text.ancestor + QStringLiteral(", ") + text.where + QStringLiteral(") \"") +
                  text.text + QLatin1Char('"'))
                     .toStdString());
  }
  return {found.begin(), found.end()};
}

}  // namespace demo_e2e
