// The system settings' question card on the shared dialog look, and the window its
// questions cover.
#pragma once

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "widgets/device_list/views/view_assets.h"
#include "widgets/message_dialog/dialog_look.h"
#include "widgets/message_dialog/message_dialog.h"

namespace pages::system_settings {

struct QuestionTexts {
  QString title;
  QString text;
  QString selectable;  // shown below the text as selectable text; empty: none
  int width = 400;     // at most, and the window less 80
  bool scrolling = false;
};

// The object name of the system settings dialog (a window of its own).
inline constexpr const char* kSystemSettingsDialogName = "systemSettingsDialog";

// The open system settings dialog, else the root navigator's window, else the active one.
QWidget* host();

constexpr int kQuestionButtonHeight = 50;
constexpr int kQuestionRadius = 16;

// A question card over the window that a click outside leaves open: a title, a text
// (selectable and scrolling when `scrolling`), an optional selectable line below it and
// one button per answer, the last one emphasised.
template <typename T>
class QuestionDialog final : public widgets::AnswerDialog<T> {
 public:
  struct Answer {
    QString label;
    T value;
    const char* name;
  };

  QuestionDialog(QWidget* host, const QuestionTexts& texts, std::vector<Answer> answers)
      : widgets::AnswerDialog<T>(host, widgets::MessageDialog::Outside::stays), width_(texts.width) {
    const QString& title = texts.title;
    const QString& text = texts.text;
    const bool scrolling = texts.scrolling;
    const widgets::DialogStyles styles = widgets::dialogStyles(widgets::currentTheme());
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 24, 0, 0);
    column->setSpacing(0);
    auto* titleLabel = widgets::styledLabel(title, styles.titleLarge);
    titleLabel->setObjectName(QStringLiteral("dialogTitle"));
    titleLabel->setContentsMargins(24, 0, 24, 0);
    column->addWidget(titleLabel);
    column->addSpacing(14);
    if (text.isEmpty()) {
      column->addSpacing(8);
    } else if (scrolling) {
      auto* body = new QTextEdit;
      body->setObjectName(QStringLiteral("dialogMessage"));
      body->setReadOnly(true);
      body->setPlainText(text);
      body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
      body->setFrameShape(QFrame::NoFrame);
      body->setFixedHeight(260);
      body->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; color: %1; font-size: %2px; }")
                              .arg(styles.bodyLarge.colour.name(QColor::HexArgb))
                              .arg(styles.bodyLarge.pixelSize));
      auto* holder = new QWidget;
      auto* padded = new QVBoxLayout(holder);
      padded->setContentsMargins(24, 0, 24, 22);
      padded->addWidget(body);
      column->addWidget(holder);
    } else {
      auto* body = widgets::styledLabel(text, styles.bodyLarge);
      body->setObjectName(QStringLiteral("dialogMessage"));
      body->setContentsMargins(24, 0, 24, 22);
      column->addWidget(body);
    }
    if (!texts.selectable.isEmpty()) {
      auto* detail = widgets::styledLabel(texts.selectable, styles.bodyLarge);
      detail->setObjectName(QStringLiteral("dialogSelectable"));
      detail->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
      detail->setContentsMargins(24, 0, 24, 22);
      column->addWidget(detail);
    }
    column->addWidget(widgets::dividerLine(styles.divider, Qt::Horizontal));
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    for (size_t i = 0; i < answers.size(); ++i) {
      widgets::DialogTextStyle style = styles.labelLarge;
      if (i + 1 == answers.size()) {
        style.colour = styles.primary;
        style.bold = true;
      }
      auto* button = widgets::flatButton(answers[i].label, style, kQuestionButtonHeight);
      button->setObjectName(QString::fromLatin1(answers[i].name));
      QObject::connect(button, &QPushButton::clicked, this, [this, value = answers[i].value] { this->choose(value); });
      if (i > 0) row->addWidget(widgets::dividerLine(styles.divider, Qt::Vertical));
      row->addWidget(button, 1);
    }
    column->addLayout(row);
    this->setContent(content, styles.dialog, kQuestionRadius);
  }

 protected:
  int cardWidth(const QRect& area) const override { return std::max(0, std::min(width_, area.width() - 80)); }

 private:
  int width_;
};

}  // namespace pages::system_settings
