#include "file_player/file_player_delete_dialogs.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "file_player/file_player_paths.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/message_dialog/dialog_look.h"
#include "widgets/message_dialog/message_dialog.h"

namespace file_player {
namespace {

constexpr int kContentWidth = 420;

struct QuestionTexts {
  QString title;
  QString text;
  QString box;
  QString agree;
};

QuestionTexts textsOf(DeleteQuestion question) {
  if (question == DeleteQuestion::removeReadOnly) {
    return {shell::trKey("需要修改文件属性"), shell::trKey("该文件具有只读属性。删除前需要允许应用移除只读属性。"),
            shell::trKey("本次会话内自动处理只读文件"), shell::trKey("允许并删除")};
  }
  return {shell::trKey("确认删除"), shell::trKey("将从磁盘删除文件，此操作不可恢复。"), shell::trKey("本次会话内不再提示"),
          shell::trKey("删除")};
}

// The name cut to two lines of `width`, an ellipsis ending the second.
QString twoLines(const QString& name, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(name) <= width) return name;
  int cut = 1;
  while (cut < name.size() && metrics.horizontalAdvance(name.left(cut + 1)) <= width) ++cut;
  return name.left(cut) + QLatin1Char('\n') + metrics.elidedText(name.mid(cut), Qt::ElideRight, width);
}

class DeleteQuestionDialog final : public widgets::AnswerDialog<DeleteAnswer> {
 public:
  DeleteQuestionDialog(DeleteQuestion question, const QString& path)
      : AnswerDialog(widgets::dialogHostOf(nullptr), Outside::closes) {
    setObjectName(QStringLiteral("filePlayerDeleteQuestion"));
    const QuestionTexts texts = textsOf(question);
    const widgets::DialogStyles styles = widgets::dialogStyles(widgets::currentTheme());
    auto* content = new QWidget;
      auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 22, 24, 12);
    column->setSpacing(12);
    column->addWidget(widgets::styledLabel(texts.title, styles.titleLarge, Qt::AlignLeft));
    column->addWidget(widgets::styledLabel(texts.text, styles.bodyLarge, Qt::AlignLeft));
    auto* name = new QLabel;
    QFont font = name->font();
    font.setPixelSize(styles.bodyLarge.pixelSize);
    font.setWeight(QFont::DemiBold);
    name->setFont(font);
    name->setTextFormat(Qt::PlainText);
    name->setText(twoLines(fileNameOf(path), QFontMetrics(font), kContentWidth));
    name->setObjectName(QStringLiteral("fileName"));
    column->addWidget(name);
    auto* box = new QCheckBox(texts.box);
    box->setObjectName(QStringLiteral("sessionBox"));
    column->addWidget(box);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* refuse = widgets::flatButton(shell::trKey("取消"), styles.labelLarge, 36);
    refuse->setObjectName(QStringLiteral("refuse"));
    auto* agree = new QPushButton(texts.agree);
    agree->setObjectName(QStringLiteral("agree"));
    agree->setMinimumHeight(36);
    agree->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:6px;padding:0 18px;}")
                             .arg(styles.primary.name()));
    buttons->addWidget(refuse);
    buttons->addWidget(agree);
    column->addLayout(buttons);
    connect(refuse, &QPushButton::clicked, this, [this] { choose(DeleteAnswer{false, false}); });
    connect(agree, &QPushButton::clicked, this, [this, box] { choose(DeleteAnswer{true, box->isChecked()}); });
    setContent(content, styles.dialog, 12);
  }

 protected:
  int cardWidth(const QRect& area) const override { return std::max(0, std::min(kContentWidth + 48, area.width() - 40)); }
};

}  // namespace

QCoro::Task<DeleteAnswer> askDeleteQuestion(DeleteQuestion question, QString path) {
  auto asking = widgets::askDialog<DeleteAnswer>(new DeleteQuestionDialog(question, path), nullptr);
  const auto answer = co_await std::move(asking);
  co_return answer.value_or(DeleteAnswer{});
}

}  // namespace file_player
