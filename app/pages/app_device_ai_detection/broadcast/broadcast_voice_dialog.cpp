#include "pages/app_device_ai_detection/broadcast/broadcast_voice_dialog.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/coro.h"
#include "core/dialogs.h"
#include "pages/chrome/theme_access.h"
#include "translations/tr.h"
#include "widgets/device_list/views/loading_animations.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages {
namespace {

QLabel* sectionTitle(const char* key) {
  auto* title = new QLabel(shell::trKey(key));
  title->setStyleSheet(QStringLiteral("font-weight: bold;"));
  return title;
}

}  // namespace

BroadcastVoiceDialog::BroadcastVoiceDialog(bool hasDevice, model::VoiceType slot, std::function<QString()> selected,
                                           QWidget* parent)
    : QDialog(parent), hasDevice_(hasDevice), slot_(slot), selected_(std::move(selected)) {
  setObjectName(QStringLiteral("broadcastVoiceDialog"));
  setWindowTitle(shell::trKey("播报内容"));
  const shell::AppThemeData theme = currentTheme();
  setStyleSheet(QStringLiteral("QDialog#broadcastVoiceDialog { background: %1; border-radius: 16px; }")
                    .arg(colourOf(theme.dialogBackground).name()));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 18, 24, 18);
  column->setSpacing(12);
  auto* title = new QLabel(shell::trKey("播报内容"));
  title->setObjectName(QStringLiteral("broadcastVoiceTitle"));
  title->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold;"));
  column->addWidget(title);

  body_ = new QStackedWidget;
  body_->setFixedSize(kContentSide, kContentSide);
  auto* loading = new QWidget;
  loading->setObjectName(QStringLiteral("broadcastVoiceLoading"));
  auto* loadingColumn = new QVBoxLayout(loading);
  loadingColumn->addStretch(1);
  loadingColumn->addWidget(new widgets::ProgressSpinner(36), 0, Qt::AlignHCenter);
  loadingColumn->addStretch(1);
  body_->addWidget(loading);
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("broadcastVoiceList"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  auto* listHost = new QWidget;
  list_ = new QVBoxLayout(listHost);
  list_->setContentsMargins(0, 0, 8, 0);
  list_->setSpacing(6);
  scroll->setWidget(listHost);
  body_->addWidget(scroll);
  column->addWidget(body_);

  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  cancel_ = new QPushButton(shell::trKey("取消"));
  cancel_->setObjectName(QStringLiteral("broadcastVoiceCancel"));
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  actions->addWidget(cancel_);
  column->addLayout(actions);
  rebuild();
}

BroadcastVoiceDialog::~BroadcastVoiceDialog() { closed_ = true; }

void BroadcastVoiceDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (started_) return;
  started_ = true;
  core::launch(load(), "broadcast voices: load");
}

QCoro::Task<void> BroadcastVoiceDialog::load() {
  const int number = ++loadNumber_;
  loading_ = true;
  rebuild();
  auto self = core::guard(this);
  auto options = co_await broadcast::loadV2BroadcastVoiceGroups(hasDevice_, slot_);
  CORE_GUARD_OR_RETURN(self);
  if (closed_ || number != loadNumber_) co_return;
  options_ = std::move(options);
  loading_ = false;
  rebuild();
}

std::optional<QString> BroadcastVoiceDialog::pickWithFileDialog(QWidget* parent) {
  QFileDialog dialog(parent);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setLabelText(QFileDialog::Accept, shell::trKey("选择"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front();
}

QCoro::Task<bool> BroadcastVoiceDialog::_pickAndUploadCustomVoice() {
  const std::optional<QString> path = picker_ ? picker_(this) : std::nullopt;
  if (!path || path->isEmpty()) co_return false;
  const std::string full = path->toStdString();
  const auto fileName = broadcast::wavFileNameOf(full);
  if (!fileName) {
    widgets::showGetSnackBar(shell::trKey("上传失败"));
    co_return false;
  }
  const std::string name = broadcast::_customVoiceNameFromFile(*fileName, core::Clock::instance().nowMsSinceEpoch());
  const bool ok = co_await broadcast::uploadCustomBroadcastVoiceFile(full, name);
  widgets::showGetSnackBar(shell::trKey(ok ? "上传成功" : "上传失败"));
  co_return ok;
}

QCoro::Task<void> BroadcastVoiceDialog::uploadCustomVoice() {
  if (uploading_) co_return;
  uploading_ = true;
  rebuild();
  auto self = core::guard(this);
  const bool ok = co_await _pickAndUploadCustomVoice();
  CORE_GUARD_OR_RETURN(self);
  if (closed_) co_return;
  uploading_ = false;
  rebuild();
  if (ok) co_await load();
}

QWidget* BroadcastVoiceDialog::voiceTile(const model::VoiceModel& voice, const QString& objectName) {
  const QString shown = broadcast::_voiceDisplayName(voice);
  const bool selected =
      broadcast::_normalizeBroadcastName(QString::fromStdString(broadcast::textOf(voice.name))) == selected_();
  auto* tile = new QPushButton;
  tile->setObjectName(objectName);
  tile->setCheckable(true);
  tile->setChecked(selected);
  tile->setCursor(Qt::PointingHandCursor);
  tile->setMinimumHeight(40);
  const QString primary = colourOf(currentTheme().primary).name();
  tile->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 12px; border: 1px solid %1;"
                                     " border-radius: 8px; } QPushButton:checked { border-color: %2; color: %2;"
                                     " background: %3; }")
                          .arg(colourOf(currentTheme().dividerColor).name(), primary,
                               QColor(primary).lighter(190).name()));
  const QString text = tile->fontMetrics().elidedText(shown, Qt::ElideRight, kContentSide - 70);
  tile->setText(selected ? text + QStringLiteral("  ✓") : text);
  tile->setToolTip(shown);
  connect(tile, &QPushButton::clicked, this, [this, voice] {
    picked_ = voice;
    accept();
  });
  return tile;
}

void BroadcastVoiceDialog::rebuild() {
  cancel_->setEnabled(!uploading_);
  if (loading_ || !options_) {
    body_->setCurrentIndex(0);
    return;
  }
  while (QLayoutItem* item = list_->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  auto* customHeader = new QWidget;
  auto* headerRow = new QHBoxLayout(customHeader);
  headerRow->setContentsMargins(0, 0, 0, 0);
  headerRow->addWidget(sectionTitle(shell::trNoop("自定义声音")), 1);
  auto* add = new QPushButton(uploading_ ? QString() : QStringLiteral("+ ") + shell::trKey("添加声音"));
  add->setObjectName(QStringLiteral("broadcastVoiceAdd"));
  add->setEnabled(!uploading_);
  add->setMinimumWidth(110);
  if (uploading_) {
    auto* ring = new widgets::ProgressSpinner(16, add);
    ring->move(10, 6);
    add->setText(QStringLiteral("     ") + shell::trKey("添加声音"));
  }
  connect(add, &QPushButton::clicked, this, [this] { core::launch(uploadCustomVoice(), "broadcast voices: upload"); });
  headerRow->addWidget(add);
  list_->addWidget(customHeader);
  if (options_->customVoices.empty()) {
    auto* hint = new QLabel(shell::trKey("自主录入，可对各种事件触发后的声音提醒进行个性化自定义。"));
    hint->setObjectName(QStringLiteral("broadcastVoiceCustomEmpty"));
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: #9E9E9E; border: 1px dashed %1; border-radius: 8px; padding: 12px;")
                            .arg(colourOf(currentTheme().dividerColor).name()));
    list_->addWidget(hint);
  }
  for (size_t i = 0; i < options_->customVoices.size(); ++i)
    list_->addWidget(voiceTile(options_->customVoices[i], QStringLiteral("broadcastVoiceCustom%1").arg(i)));
  list_->addSpacing(8);
  list_->addWidget(sectionTitle(shell::trNoop("本地声音")));
  list_->addWidget(voiceTile(options_->disabledOption, QStringLiteral("broadcastVoiceOff")));
  for (size_t i = 0; i < options_->localVoices.size(); ++i)
    list_->addWidget(voiceTile(options_->localVoices[i], QStringLiteral("broadcastVoiceLocal%1").arg(i)));
  list_->addStretch(1);
  body_->setCurrentIndex(1);
}

QCoro::Task<void> openBroadcastVoiceDialog(std::shared_ptr<model::DeviceModel> device, std::string itemId,
                                           model::VoiceType slot, core::RxMap<std::string, std::string>& names,
                                           core::Rx<bool>& saving) {
  auto* held = &names;
  auto selected = [held, itemId] {
    const std::string* kept = held->find(itemId);
    return broadcast::_normalizeBroadcastName(kept ? std::optional<QString>(QString::fromStdString(*kept))
                                                   : std::nullopt);
  };
  auto* dialog = new BroadcastVoiceDialog(device != nullptr, slot, selected);
  auto picked = std::make_shared<std::optional<model::VoiceModel>>();
  QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, picked] { *picked = dialog->picked(); });
  const int result = co_await core::execDialog(dialog);
  if (result != QDialog::Accepted || !*picked) co_return;
  const model::VoiceModel voice = **picked;
  co_await broadcast::setV2BroadcastContent(device, itemId, slot, voice, names, saving);
}

}  // namespace pages
