/*
 * Asks the file panel's questions as coroutines that wait for a dialog to close and hand the
 * answer back as an optional. The yes/no questions share askYesNo(), while the export folder has a
 * form of its own, whose browse button starts pickExportFolder() as a separate task and puts the
 * choice into the field. Results read after a dialog has closed are kept in shared pointers, not
 * taken from its widgets.
 */
#include "pages/common/replay_file_panel_dialogs.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "core/coro.h"
#include "core/dialogs.h"
#include "core/navigator.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/file_panel/file_panel_icons.h"
#include "widgets/message_dialog/alert_dialog.h"

namespace pages::replay_dialogs {

namespace {

// Given to the first button of each alert here, the one that declines.
const QColor kPlainButton(0x99, 0x99, 0x99);

// A yes/no alert: button 0 answers false, button 1 true; a click beside it nothing.
QCoro::Task<std::optional<bool>> askYesNo(QWidget* context, QString title, QString message, QString no, QString yes) {
  widgets::AlertDialogSpec spec;
  spec.title = std::move(title);
  spec.message = std::move(message);
  spec.actions = {{std::move(no), kPlainButton}, {std::move(yes), {}}};
  auto asking = widgets::showAlertDialog(context, std::move(spec));
  const std::optional<int> answer = co_await std::move(asking);
  // Kept apart from false, so the caller can tell a dismissed question from one answered with
  // "取消".
  if (!answer) co_return std::nullopt;
  co_return *answer == 1;
}

}  // namespace

QCoro::Task<std::optional<bool>> askBatchCacheLargeSelection(QWidget* context) {
  return askYesNo(context, shell::trKey("提示"),
                  shell::trKey("当前选择的文件较多,可能伴随较大的流量消耗,是否继续?"), shell::trKey("取消"),
                  shell::trKey("继续"));
}

QCoro::Task<std::optional<bool>> askDeleteCachedFile(QWidget* context) {
  return askYesNo(context, shell::trKey("提示"), shell::trKey("删除本地已缓存文件后将不可直接回放，是否继续?"),
                  shell::trKey("取消"), shell::trKey("删除"));
}

QCoro::Task<std::optional<bool>> askCreateDirectory(QWidget* context, QString folder) {
  (void)folder;
  return askYesNo(context, shell::trKey("目录不存在"), shell::trKey("目录不存在，是否创建？"), shell::trKey("取消"),
                  shell::trKey("创建"));
}

QCoro::Task<std::optional<QString>> pickExportFolder(QWidget* parent, QString start, QString tab) {
  auto* dialog = new QFileDialog(parent);
  dialog->setObjectName(tab + QStringLiteral("ExportFolderPicker"));
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setOption(QFileDialog::ShowDirsOnly, true);
  dialog->setLabelText(QFileDialog::Accept, shell::trKey("选择"));
  if (!start.isEmpty()) dialog->setDirectory(start);
  // Shared with the slot, so the choice can be read after the wait without touching the dialog.
  auto chosen = std::make_shared<std::optional<QString>>();
  // QFileDialog emits fileSelected only when a choice is accepted, so a dismissed picker leaves
  // the optional empty.
  QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen](const QString& folder) {
    if (!folder.isEmpty()) *chosen = folder;
  });
  auto shown = core::execDialog(dialog, core::Navigator::root());
  (void)co_await std::move(shown);
  co_return *chosen;
}

QCoro::Task<std::optional<std::string>> askExportDirectory(QWidget* context, QString initialFolder, QString tab) {
  // Made without a parent; it reaches the alert through spec.content.
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(shell::trKey("请输入导出目录"), body);
  column->addWidget(label);
  auto* field = new QLineEdit(initialFolder, body);
  field->setObjectName(tab + QStringLiteral("ExportDirField"));
  field->setPlaceholderText(shell::trKey("例如: C:/Users/xxx/Desktop"));
  column->addWidget(field);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* browse = new QPushButton(
      QIcon(widgets::filePanelGlyph(widgets::FilePanelGlyph::folderOpen, widgets::colourOf(widgets::currentTheme().primary), 18)),
      shell::trKey("浏览"), body);
  browse->setObjectName(tab + QStringLiteral("ExportDirBrowse"));
  row->addWidget(browse);
  column->addLayout(row);
  // The field's text outlives the dialog, which is deleted when it closes.
  auto text = std::make_shared<QString>(initialFolder);
  QObject::connect(field, &QLineEdit::textChanged, body, [text](const QString& now) { *text = now; });
  QObject::connect(browse, &QPushButton::clicked, body, [field, body, tab] {
    // The export dialog can close while the picker is still open. The pointer is then null and the
    // picked folder is dropped.
    QPointer<QLineEdit> target(field);
    // The lambda captures nothing and takes its values as parameters, because the coroutine's
    // frame keeps parameters, whereas captures would go with the temporary lambda while the picker
    // is open. body->window() is read at the click, when the body already sits in the alert.
    core::launch(
        [](QPointer<QLineEdit> target, QWidget* parent, QString start, QString tab) -> QCoro::Task<void> {
          auto picking = pickExportFolder(parent, start, tab);
          const std::optional<QString> folder = co_await std::move(picking);
          // setText() emits textChanged, which also carries the folder into `text`, the copy the
          // final answer is read from.
          if (folder && !folder->isEmpty() && target) target->setText(*folder);
        }(target, body->window(), field->text().trimmed(), tab),
        "export folder picker");
  });
  // Delayed to the next pass of the event loop, since the field is not in a shown window yet. With
  // the field as context, the call is dropped if the field is deleted first.
  QTimer::singleShot(0, field, [field] { field->setFocus(); });

  widgets::AlertDialogSpec spec;
  spec.title = shell::trKey("导出目录");
  spec.content = body;
  spec.width = 460 + 48;
  spec.actions = {{shell::trKey("取消"), kPlainButton}, {shell::trKey("确定"), {}}};
  auto asking = widgets::showAlertDialog(context, std::move(spec));
  const std::optional<int> answer = co_await std::move(asking);
  // An empty optional also differs from 1, so this one test covers both "取消" (0) and a dismissal.
  if (answer != 1) co_return std::nullopt;
  // Confirming a blank field gives an empty string, not an empty optional, so the caller has to
  // tell the two apart.
  co_return text->trimmed().toStdString();
}

}  // namespace pages::replay_dialogs
