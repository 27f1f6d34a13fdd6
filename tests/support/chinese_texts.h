// The visible texts, tooltips, placeholders and accessible names under a widget that
// still hold a Chinese character, for checks that a language change reached every view.
#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStringList>
#include <QWidget>

namespace testsupport {

// Each as "<class> <object name>: <text>". The texts of `kept` (names a language shows
// in its own script) are taken out of each text before it is checked.
inline QStringList chineseTexts(QWidget* root, const QStringList& kept = {}) {
  static const QRegularExpression chinese(QStringLiteral("[\\x{3400}-\\x{9fff}]"));
  QStringList found;
  const auto check = [&](const QWidget* widget, QString text) {
    for (const QString& name : kept) text.remove(name);
    if (text.contains(chinese))
      found << QStringLiteral("%1 %2: %3").arg(widget->metaObject()->className(), widget->objectName(), text);
  };
  for (QWidget* widget : root->findChildren<QWidget*>()) {
    if (!widget->isVisibleTo(root)) continue;
    check(widget, widget->toolTip());
    check(widget, widget->accessibleName());
    if (auto* label = qobject_cast<QLabel*>(widget)) check(widget, label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) check(widget, button->text());
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) check(widget, edit->placeholderText());
  }
  return found;
}

}  // namespace testsupport
