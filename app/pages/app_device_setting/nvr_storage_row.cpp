#include "pages/app_device_setting/nvr_storage_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/coro.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_setting/app_device_setting_logic.h"
#include "pages/app_device_setting/nvr_password_dialog.h"
#include "pages/app_device_setting/nvr_section_look.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/message_dialog/alert_dialog.h"

namespace pages {

using widgets::colourOf;
using widgets::currentTheme;

namespace {

constexpr int kBarHeight = 10;
constexpr int kPictureWidth = 135;
constexpr uint32_t kFreeRed = 0xFFE53935;
constexpr uint32_t kTrackGrey = 0xFFE0E0E0;
constexpr uint32_t kStateGrey = 0xFF9E9E9E;

// The used part of the disk on a light grey track, both with rounded ends.
class UsedBar final : public QWidget {
 public:
  explicit UsedBar(const AppDeviceSettingState& state) : state_(state) {
    setObjectName(QStringLiteral("nvrStorageBar"));
    setFixedHeight(kBarHeight);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal radius = kBarHeight / 2.0;
    painter.setBrush(colourOf(kTrackGrey));
    painter.drawRoundedRect(rect(), radius, radius);
    const double used = 1.0 - std::clamp(state_.percent.value(), 0, 100) / 100.0;
    const QRectF filled(0, 0, width() * used, height());
    if (filled.width() <= 0) return;
    QPainterPath track;
    track.addRoundedRect(rect(), radius, radius);
    painter.setClipPath(track);
    painter.setBrush(colourOf(currentTheme().primary));
    painter.drawRoundedRect(filled, radius, radius);
  }

 private:
  const AppDeviceSettingState& state_;
};

QWidget* scaleRow() {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 4, 0, 0);
  for (int step = 0; step <= 4; ++step) {
    auto* label = new QLabel(QString::number(step * 25) + QLatin1Char('%'));
    QFont font = label->font();
    font.setPixelSize(12);
    label->setFont(font);
    layout->addWidget(label);
    if (step < 4) layout->addStretch(1);
  }
  return row;
}

QCoro::Task<bool> confirmFormat(QPointer<QWidget> context) {
  widgets::AlertDialogSpec spec;
  spec.title = shell::trKey("格式化操作后，TF卡里的数据会被全部删除。");
  spec.actions = {{shell::trKey("取消"), {}}, {shell::trKey("确定"), {}}};
  const auto answer = co_await widgets::showAlertDialog(context.data(), std::move(spec));
  co_return answer == 1;
}

// The prompt's "确定": the format with the typed password; a prompt whose page went
// away closes.
QCoro::Task<bool> attemptWithPassword(QPointer<NvrStorageLogic> storage) {
  if (!storage) co_return true;
  co_return co_await storage->confirmPassword();
}

}  // namespace

NvrStorageRow::NvrStorageRow(AppDeviceSettingLogic& logic, QWidget* parent) : QWidget(parent), logic_(logic) {
  setObjectName(QStringLiteral("nvrStorageRow"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(nvr_section_look::sectionTitle(shell::trKey("存储设置"), "nvrStorageTitle"));

  auto* row = new QHBoxLayout;
  panel_ = new QStackedWidget;
  panel_->setObjectName(QStringLiteral("nvrStoragePanel"));

  auto* inUse = new QWidget;
  auto* inUseColumn = new QVBoxLayout(inUse);
  inUseColumn->setContentsMargins(0, 0, 0, 0);
  free_ = new QLabel;
  free_->setObjectName(QStringLiteral("nvrStorageFree"));
  free_->setAlignment(Qt::AlignCenter);
  free_->setTextFormat(Qt::RichText);
  inUseColumn->addWidget(free_);
  bar_ = new UsedBar(logic_.state());
  inUseColumn->addWidget(bar_);
  inUseColumn->addWidget(scaleRow());
  panel_->addWidget(inUse);

  auto* other = new QWidget;
  auto* otherColumn = new QVBoxLayout(other);
  otherColumn->setContentsMargins(0, 0, 0, 0);
  const QPixmap picture = widgets::assetPixmap("icons/not_ft.png");
  if (!picture.isNull()) {
    auto* image = new QLabel;
    image->setPixmap(picture.scaledToWidth(kPictureWidth, Qt::SmoothTransformation));
    image->setAlignment(Qt::AlignCenter);
    otherColumn->addWidget(image);
  }
  stateText_ = new QLabel;
  stateText_->setObjectName(QStringLiteral("nvrStorageState"));
  stateText_->setAlignment(Qt::AlignCenter);
  stateText_->setStyleSheet(QStringLiteral("color: %1;").arg(colourOf(kStateGrey).name()));
  otherColumn->addWidget(stateText_);
  panel_->addWidget(other);
  row->addWidget(panel_, 1);

  format_ = new QPushButton(shell::trKey("格式化"));
  format_->setObjectName(QStringLiteral("nvrFormatButton"));
  format_->setMinimumSize(80, 32);
  format_->setStyleSheet(
      QStringLiteral("QPushButton { border: none; border-radius: 6px; background: %1; color: white; }")
          .arg(colourOf(currentTheme().primary).name()));
  connect(format_, &QPushButton::clicked, this,
          [this] { core::launch(logic_.nvrRelayDiskFormat(), "NVR disk format"); });
  row->addWidget(format_, 0, Qt::AlignVCenter);
  column->addLayout(row);

  QPointer<NvrStorageRow> self(this);
  logic_.storage().confirmFormat = [self]() { return confirmFormat(QPointer<QWidget>(self.data())); };
  logic_.storage().showInputPsw = [self, storage = QPointer<NvrStorageLogic>(&logic_.storage())]() {
    if (self) {
      core::launch(self->askPassword(), "NVR password prompt");
    } else if (storage) {
      storage->setPasswordPromptOpen(false);
    }
  };
  logic_.state().diskStatus.listen(this, [this](const auto&) { refresh(); });
  logic_.state().percent.listen(this, [this](const auto&) { refresh(); });
  logic_.state().deviceModel.listen(this, [this](const auto&) { rebind(); });
  rebind();
}

NvrStorageRow::~NvrStorageRow() = default;

QCoro::Task<void> NvrStorageRow::askPassword() {
  QPointer<NvrStorageLogic> storage(&logic_.storage());
  const auto desktop = logic_.state().deviceModel.value();
  const QString id = desktop ? QString::fromStdString(desktop->ownDevice().id) : QString();
  QWidget* host = widgets::dialogHostOf(this);
  if (host) {
    auto* dialog = new NvrPasswordDialog(
        host, id, [storage](const QString& text) { if (storage) storage->typePassword(text.toStdString()); },
        [storage] { return attemptWithPassword(storage); });
    (void)co_await widgets::askDialog<bool>(dialog, this);
  }
  // Closed in whatever way: the prompt is no longer open and its text is gone.
  if (storage) storage->setPasswordPromptOpen(false);
}

void NvrStorageRow::rebind() {
  host_.clear();
  if (const auto desktop = logic_.state().deviceModel.value())
    host_.push_back(desktop->ownDevice().isNvrSupportFormat.listen([this](const auto&) { refresh(); }));
  refresh();
}

void NvrStorageRow::refresh() {
  const AppDeviceSettingState& state = logic_.state();
  const int status = state.diskStatus.value();
  panel_->setCurrentIndex(status == NvrStorageLogic::kInUse ? 0 : 1);
  const QColor text = colourOf(currentTheme().isDark() ? 0xFFFFFFFF : 0xFF000000);
  free_->setText(QStringLiteral("<span style=\"color:%1\">%2</span> <span style=\"color:%3\">%4%</span>")
                     .arg(text.name(), shell::trKey("存储状态，剩余").toHtmlEscaped(), colourOf(kFreeRed).name())
                     .arg(state.percent.value()));
  stateText_->setText(NvrStorageLogic::statusText(status));
  format_->setVisible(logic_.storage().showsFormatButton());
  bar_->update();
}

}  // namespace pages
