/*
 * Walks the widget trees of all top-level windows and gathers their texts into one byte array. For
 * each visible widget a TextLines object prepares the head of its lines, and the helpers add its
 * string properties, model cells, tabs and actions through it. Like all use of widgets, this
 * belongs on the GUI thread.
 */
#include "widget_texts.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMetaProperty>
#include <QTabBar>
#include <QWidget>

namespace runner {
namespace {

// An item view's cells beyond this many are left out (a long list shows its first).
constexpr int kCellsPerView = 2000;
// Properties that hold no text the user reads.
constexpr const char* kSkipped[] = {"objectName", "styleSheet", "windowFilePath", "windowRole", "html",
                                    "markdown",   "inputMask",  "accessibleIdentifier"};

// Works on the UTF-8 bytes, where no byte of a multi-byte character can equal a tab, return or
// backslash. Backslashes are doubled so that a typed backslash and "t" differ from a real tab.
QByteArray escaped(const QString& text) {
  QByteArray out;
  for (const char c : text.toUtf8()) {
    if (c == '\\') out += "\\\\";
    else if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

QString namedAncestor(const QWidget* widget) {
  for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
    if (!up->objectName().isEmpty()) return up->objectName();
  return QStringLiteral("-");
}

// Keeps a reference to the caller's buffer, so it must not outlive it.
class TextLines {
 public:
  TextLines(const QWidget* widget, QByteArray& out)
      : out_(out),
        head_((widget->objectName().isEmpty() ? QByteArray("-") : widget->objectName().toUtf8()) + '\t' +
              widget->metaObject()->className() + '\t' + namedAncestor(widget).toUtf8() + '\t') {}

  void add(const char* where, const QString& text) {
    // Blank texts give no line, so callers can pass empty strings freely.
    if (text.trimmed().isEmpty()) return;
    out_ += head_ + where + '\t' + escaped(text) + '\n';
  }

 private:
  QByteArray& out_;
  QByteArray head_;
};

bool skipped(const char* name) {
  for (const char* skip : kSkipped)
    if (qstrcmp(name, skip) == 0) return true;
  return false;
}

void addProperties(const QWidget* widget, TextLines& lines) {
  const QMetaObject* meta = widget->metaObject();
  const auto* field = qobject_cast<const QLineEdit*>(widget);
  // Any echo mode but Normal keeps the field's "text" out; its other properties, such as the
  // placeholder, are still listed.
  const bool hidden = field && field->echoMode() != QLineEdit::Normal;
  for (int i = 0; i < meta->propertyCount(); ++i) {
    const QMetaProperty property = meta->property(i);
    if (!property.isReadable() || property.metaType().id() != QMetaType::QString || skipped(property.name())) continue;
    if (hidden && qstrcmp(property.name(), "text") == 0) continue;  // a password is no shown text
    lines.add(property.name(), property.read(widget).toString());
  }
}

// Visits only the model's top level, not the children of tree items. Blank cells count towards the
// limit: with 3 columns it ends after 666 full rows and 2 cells.
void addModel(const QAbstractItemModel* model, TextLines& lines) {
  if (!model) return;
  int cells = 0;
  for (int row = 0; row < model->rowCount() && cells < kCellsPerView; ++row)
    for (int column = 0; column < model->columnCount() && cells < kCellsPerView; ++column, ++cells) {
      const QModelIndex index = model->index(row, column);
      lines.add("item", index.data(Qt::DisplayRole).toString());
      lines.add("itemToolTip", index.data(Qt::ToolTipRole).toString());
    }
}

void addParts(const QWidget* widget, TextLines& lines) {
  if (const auto* combo = qobject_cast<const QComboBox*>(widget)) addModel(combo->model(), lines);
  else if (const auto* view = qobject_cast<const QAbstractItemView*>(widget)) addModel(view->model(), lines);
  if (const auto* tabs = qobject_cast<const QTabBar*>(widget))
    for (int i = 0; i < tabs->count(); ++i) {
      lines.add("tab", tabs->tabText(i));
      lines.add("tabToolTip", tabs->tabToolTip(i));
    }
  for (const QAction* action : widget->actions()) {
    if (!action->isVisible()) continue;
    lines.add("action", action->text());
    // An action without a tooltip of its own gets one from its text; an equal one is passed as
    // empty, which add() drops.
    lines.add("actionToolTip", action->toolTip() == action->text() ? QString() : action->toolTip());
  }
}

void listTexts(const QWidget* widget, QByteArray& out) {
  // A hidden widget ends the walk for everything below it.
  if (!widget->isVisible()) return;
  TextLines lines(widget, out);
  addProperties(widget, lines);
  addParts(widget, lines);
  for (const QObject* child : widget->children())
    if (child->isWidgetType()) listTexts(static_cast<const QWidget*>(child), out);
}

}  // namespace

QByteArray shownWidgetTexts() {
  QByteArray texts;
  for (const QWidget* window : QApplication::topLevelWidgets()) listTexts(window, texts);
  return texts;
}

}  // namespace runner
