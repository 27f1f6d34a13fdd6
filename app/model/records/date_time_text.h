// The text form of a date and time in the records' text forms: "yyyy-MM-dd
// HH:mm:ss.zzz", with "Z" after a UTC value.
#pragma once

#include <QDateTime>
#include <string>

namespace model {

inline std::string dateTimeText(const QDateTime& time) {
  QString text = time.toString("yyyy-MM-dd HH:mm:ss.zzz");
  if (time.timeSpec() == Qt::UTC) text += "Z";
  return text.toStdString();
}

}  // namespace model
