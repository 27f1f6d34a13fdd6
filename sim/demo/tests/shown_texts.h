// The texts the client shows (runner/widget_texts.h, the file CORVANE_E2E_WIDGET_TEXTS
// names) and the check of a language tour: which of them were shown without their
// translation.
#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <vector>

namespace demo_e2e {

struct ShownText {
  QString objectName;
  QString className;
  QString ancestor;
  QString where;
  QString text;
};

std::vector<ShownText> parseShownTexts(const QByteArray& file);

// The texts file at `path` as the client writes it once it gathered its texts after
// `since` (milliseconds since the epoch, the file's head "refreshed <time>"): what it shows
// after a test's step. Empty when no such file came within `timeoutMs`.
QByteArray textsGatheredSince(const QString& path, qint64 since, int timeoutMs);
// Gathered once a second; a busy client's gathering has taken longer.
inline constexpr int kTextsGatheredMs = 10000;
// The texts file once the client gathered its texts after this call.
QByteArray textsGatheredNow(const QString& path);

bool hasHan(const QString& text);

// The keys of zh_CN.json whose value in `language`'s table is another text: shown as
// they are, they are Chinese left untranslated (a Japanese word written like its key,
// "保存", is not among them).
QSet<QString> keysTranslatedAway(const QString& tablesFolder, const QString& language);

// One line per text shown untranslated on `page`: a Han character in a language that
// writes none, or a text of `chineseKeys` (Japanese).
std::vector<std::string> untranslated(const std::vector<ShownText>& shown, const QString& page, bool writesHan,
                                      const QSet<QString>& chineseKeys);

}  // namespace demo_e2e
