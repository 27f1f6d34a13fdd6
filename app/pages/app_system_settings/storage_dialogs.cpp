#include "pages/app_system_settings/storage_dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>
#include <vector>

#include "core/dialogs.h"
#include "core/navigator.h"
#include "pages/app_system_settings/storage_texts.h"
#include "shell/translations/tr.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/message_dialog/dialog_look.h"
#include "widgets/message_dialog/message_dialog.h"

namespace pages {

using services::AppStorageDirectoryMergeDecision;

namespace storage_dialogs {

constexpr int kButtonHeight = 50;
constexpr int kRadius = 16;

// A question card over the window that a click outside leaves open: a title, a text
// (selectable and scrolling when `scrolling`) and one button per answer, the last one
// emphasised.
template <typename T>
class QuestionDialog final : public widgets::AnswerDialog<T> {
 public:
  struct Answer {
    QString label;
    T value;
    const char* name;
  };

  QuestionDialog(QWidget* host, const QString& title, const QString& text, std::vector<Answer> answers, int width,
                 bool scrolling)
      : widgets::AnswerDialog<T>(host, widgets::MessageDialog::Outside::stays), width_(width) {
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
    if (scrolling) {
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
    column->addWidget(widgets::dividerLine(styles.divider, Qt::Horizontal));
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    for (size_t i = 0; i < answers.size(); ++i) {
      widgets::DialogTextStyle style = styles.labelLarge;
      if (i + 1 == answers.size()) {
        style.colour = styles.primary;
        style.bold = true;
      }
      auto* button = widgets::flatButton(answers[i].label, style, kButtonHeight);
      button->setObjectName(QString::fromLatin1(answers[i].name));
      QObject::connect(button, &QPushButton::clicked, this, [this, value = answers[i].value] { this->choose(value); });
      if (i > 0) row->addWidget(widgets::dividerLine(styles.divider, Qt::Vertical));
      row->addWidget(button, 1);
    }
    column->addLayout(row);
    this->setContent(content, styles.dialog, kRadius);
  }

 protected:
  int cardWidth(const QRect& area) const override { return std::max(0, std::min(width_, area.width() - 80)); }

 private:
  int width_;
};

QWidget* host() {
  core::Navigator* root = core::Navigator::root();
  return widgets::dialogHostOf(root ? static_cast<QWidget*>(root) : QApplication::activeWindow());
}

QString migrationText(const services::AppStorageDirectoryStats& stats) {
  return shell::trKey("默认目录下已有文件") + QStringLiteral(": ") + QString::number(stats.fileCount) +
         QStringLiteral(", ") + shell::trKey("大小") + QStringLiteral(": ") +
         system_settings::byteText(stats.totalBytes) + QStringLiteral("\n") + shell::trKey("是否移动到新目录？");
}

QString mergeText(const services::AppStorageDirectoryMergeRequest& request) {
  return shell::trKey("目标目录下已存在同名文件夹") + QStringLiteral(": ") + QString::fromStdString(request.directoryName) +
         QStringLiteral("\n\n") + shell::trKey("源目录") + QStringLiteral(":\n") +
         QString::fromStdString(request.sourcePath) + QStringLiteral("\n\n") + shell::trKey("目标目录") +
         QStringLiteral(":\n") + QString::fromStdString(request.targetPath) + QStringLiteral("\n\n") +
         shell::trKey("合并后会将默认目录中的文件移动到目标同名文件夹；同名文件不会覆盖。") + QStringLiteral("\n") +
         shell::trKey("跳过后该文件夹会保留在旧目录备份中。") + QStringLiteral("\n") +
         shell::trKey("取消会停止本次设置，已移动的文件不会自动移回。");
}

class ProcessStorageDialogs final : public IStorageDialogs {
 public:
  QCoro::Task<std::optional<QString>> chooseFolder(QString start) override {
    auto* dialog = new QFileDialog(host());
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setLabelText(QFileDialog::Accept, shell::trKey("选择"));
    if (!start.isEmpty()) dialog->setDirectory(start);
    auto chosen = std::make_shared<std::optional<QString>>();
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen](const QString& file) { *chosen = file; });
    auto shown = core::execDialog(dialog, core::Navigator::root());
    (void)co_await std::move(shown);
    co_return *chosen;
  }

  QCoro::Task<std::optional<bool>> askMigration(services::AppStorageDirectoryStats stats) override {
    auto* dialog = new QuestionDialog<bool>(host(), shell::trKey("迁移已有文件"), migrationText(stats),
                                            {{shell::trKey("取消"), false, "cancel"},
                                             {shell::trKey("不迁移"), false, "keep"},
                                             {shell::trKey("迁移"), true, "migrate"}},
                                            400, false);
    // "取消" answers nothing: only the two other buttons choose.
    auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("cancel"));
    QObject::disconnect(cancel, &QPushButton::clicked, nullptr, nullptr);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    co_return co_await widgets::askDialog(dialog, host());
  }

  QCoro::Task<AppStorageDirectoryMergeDecision> askMerge(services::AppStorageDirectoryMergeRequest request) override {
    auto* dialog = new QuestionDialog<AppStorageDirectoryMergeDecision>(
        host(), shell::trKey("合并同名文件夹"), mergeText(request),
        {{shell::trKey("取消"), AppStorageDirectoryMergeDecision::cancel, "cancel"},
         {shell::trKey("跳过此目录"), AppStorageDirectoryMergeDecision::skip, "skip"},
         {shell::trKey("合并"), AppStorageDirectoryMergeDecision::merge, "merge"}},
        560, true);
    const auto answer = co_await widgets::askDialog(dialog, host());
    co_return answer.value_or(AppStorageDirectoryMergeDecision::cancel);
  }

  bool openFolder(const QString& path) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }
};

}  // namespace storage_dialogs

std::shared_ptr<IStorageDialogs> IStorageDialogs::processDefault() {
  return std::make_shared<storage_dialogs::ProcessStorageDialogs>();
}

}  // namespace pages
