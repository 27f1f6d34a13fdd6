#include "model/providers/settings/reply_statements.h"

#include <QDateTime>
#include <QString>

namespace model::settings {

namespace reply_statements {

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::string withoutAll(std::string text, const std::string& part) {
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
  return text;
}

QDateTime dateTimeOf(const std::string& text) {
  const QString value = QString::fromStdString(text).trimmed();
  for (const char* format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
    QDateTime parsed = QDateTime::fromString(value, QString::fromLatin1(format));
    if (parsed.isValid()) return parsed;
  }
  return QDateTime::fromString(value, Qt::ISODate);
}

}  // namespace reply_statements

using namespace reply_statements;

std::map<std::string, std::string> replyStatements(const std::string& reply) {
  std::string text;
  text.reserve(reply.size());
  for (char c : reply)
    if (c != '\r' && c != '\n') text.push_back(c);
  std::map<std::string, std::string> statements;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    const std::string piece = text.substr(start, end - start);
    const size_t equals = piece.find('=');
    if (equals != std::string::npos) {
      const size_t second = piece.find('=', equals + 1);
      const std::string key = withoutAll(trimmed(piece.substr(0, equals)), "var ");
      const std::string value = withoutAll(
          trimmed(piece.substr(equals + 1, second == std::string::npos ? std::string::npos : second - equals - 1)),
          "\"");
      statements.emplace(key, value);  // the first statement of a name wins
    }
    start = end + 1;
  }
  return statements;
}

bool dayAfter(const std::string& day, const std::string& dateTime) {
  const QDate first = QDate::fromString(QString::fromStdString(dateTime.substr(0, 10)), QStringLiteral("yyyy-MM-dd"));
  const QDateTime second = dateTimeOf(day);
  if (!first.isValid() || !second.isValid()) return false;
  return QDateTime(first, QTime(0, 0)) > second;
}

}  // namespace model::settings
