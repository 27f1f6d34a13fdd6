#include "pages/app_device_ai_detection/area_editor/v2_area_editor_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/coro.h"
#include "core/dialogs.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_ai_detection/area_editor/v2_area_canvas.h"
#include "pages/chrome/theme_access.h"
#include "pages/live_background/binding_scene_player.h"
#include "pages/live_background/live_picture_background.h"
#include "pages/live_background/live_picture_switch_row.h"
#include "pages/services/texture_source.h"
#include "translations/tr.h"
#include "widgets/device_list/views/loading_animations.h"

namespace pages {
namespace {

constexpr int kCanvasHeight = V2AreaEditorDialog::kContentWidth * 9 / 16;

QPushButton* toolButton(const char* name, const QString& glyph, const char* tip) {
  auto* button = new QPushButton(glyph);
  button->setObjectName(QString::fromLatin1(name));
  button->setToolTip(shell::trKey(tip));
  button->setFixedSize(36, 32);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

}  // namespace

V2AreaEditorDialog::V2AreaEditorDialog(std::shared_ptr<model::DeviceModel> device, v2_area::Rule rule,
                                       core::Rx<bool>& saving, IPlayerControl* player,
                                       engine::TextureSource* textures, QWidget* parent)
    : QDialog(parent),
      device_(std::move(device)),
      rule_(rule),
      detailSaving_(saving),
      points_(v2_area::storedPoints(device_.get(), rule)) {
  setObjectName(QStringLiteral("v2AreaEditorDialog"));
  setWindowTitle(shell::trKey("检测区域"));
  const shell::AppThemeData theme = currentTheme();
  setStyleSheet(QStringLiteral("QDialog#v2AreaEditorDialog { background: %1; border-radius: 16px; }")
                    .arg(colourOf(theme.dialogBackground).name()));
  background_ = new LivePictureBackground(device_, [] { return 0; }, this, player);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 18, 24, 18);
  column->setSpacing(12);
  auto* title = new QLabel(shell::trKey("检测区域"));
  title->setObjectName(QStringLiteral("v2AreaTitle"));
  title->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold;"));
  column->addWidget(title);

  canvas_ = new V2AreaCanvas(textures);
  canvas_->setFixedSize(kContentWidth + 2 * V2AreaCanvas::kMargin, kCanvasHeight + 2 * V2AreaCanvas::kMargin);
  canvas_->setOnMoved([this](size_t index, v2_area::Point point) {
    if (index < points_.size()) points_[index] = point;
  });
  column->addWidget(canvas_, 0, Qt::AlignHCenter);

  QPixmap mark(22, 22);
  mark.fill(Qt::transparent);
  {
    QPainter painter(&mark);
    paintVideoCameraMark(painter, QRectF(1, 1, 20, 20), palette().color(QPalette::WindowText));
  }
  switchRow_ = new LivePictureSwitchRow(*background_, QStringLiteral("v2Area"), mark);
  column->addWidget(switchRow_);

  auto* tools = new QHBoxLayout;
  reset_ = toolButton("v2AreaReset", QStringLiteral("⟳"), "默认区域");
  add_ = toolButton("v2AreaAdd", QStringLiteral("+"), "增加");
  remove_ = toolButton("v2AreaRemove", QStringLiteral("−"), "减少");
  connect(reset_, &QPushButton::clicked, this, &V2AreaEditorDialog::_resetDefaultArea);
  connect(add_, &QPushButton::clicked, this, &V2AreaEditorDialog::_addPoint);
  connect(remove_, &QPushButton::clicked, this, &V2AreaEditorDialog::_removePoint);
  tools->addWidget(reset_);
  tools->addWidget(add_);
  tools->addWidget(remove_);
  tools->addStretch(1);
  counter_ = new QLabel;
  counter_->setObjectName(QStringLiteral("v2AreaCounter"));
  tools->addWidget(counter_);
  column->addLayout(tools);

  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  cancel_ = new QPushButton(shell::trKey("取消"));
  cancel_->setObjectName(QStringLiteral("v2AreaCancel"));
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  save_ = new QPushButton(shell::trKey("保存"));
  save_->setObjectName(QStringLiteral("v2AreaSave"));
  save_->setMinimumWidth(96);
  connect(save_, &QPushButton::clicked, this, [this] { core::launch(_save(), "v2 area: save"); });
  saveSpinner_ = new widgets::ProgressSpinner(18, save_);
  saveSpinner_->hide();
  actions->addWidget(cancel_);
  actions->addWidget(save_);
  column->addLayout(actions);

  connect(background_, &LivePictureBackground::changed, this, &V2AreaEditorDialog::redraw);
  if (device_) {
    // The switch row follows the device's state (its offline line and whether it may be
    // turned on); the background turns itself off.
    connectStateWorker_ = device_->connectState.listen([this](const auto&) { redraw(); });
    onlineStatusWorker_ = device_->onLineStatus.listen([this](const auto&) { redraw(); });
  }
  canvas_->setPoints(points_);
  redraw();
}

V2AreaEditorDialog::~V2AreaEditorDialog() {
  closed_ = true;
  connectStateWorker_ = core::Subscription();
  onlineStatusWorker_ = core::Subscription();
  background_->dispose();
}

void V2AreaEditorDialog::_addPoint() {
  if (saving_ || points_.size() >= v2_area::kMaxPoints) return;
  points_.push_back({0.5, 0.5});
  canvas_->setPoints(points_);
  redraw();
}

void V2AreaEditorDialog::_removePoint() {
  if (saving_ || points_.size() <= v2_area::kMinPoints) return;
  points_.pop_back();
  canvas_->setPoints(points_);
  redraw();
}

void V2AreaEditorDialog::_resetDefaultArea() {
  if (saving_) return;
  points_ = v2_area::defaultPolygon();
  canvas_->setPoints(points_);
  redraw();
}

QCoro::Task<void> V2AreaEditorDialog::_save() {
  if (saving_) co_return;
  saving_ = true;
  redraw();
  auto self = core::guard(this);
  const v2_area::Points sent = points_;
  const bool ok = co_await v2_area::savePoints(device_, rule_, sent, detailSaving_);
  CORE_GUARD_OR_RETURN(self);
  if (closed_) co_return;
  saving_ = false;
  if (ok) {
    accept();
    co_return;
  }
  redraw();
}

void V2AreaEditorDialog::done(int result) {
  if (saving_ && result != QDialog::Accepted) return;
  closed_ = true;
  connectStateWorker_ = core::Subscription();
  onlineStatusWorker_ = core::Subscription();
  background_->dispose();
  QDialog::done(result);
}

void V2AreaEditorDialog::redraw() {
  if (closed_) return;
  switchRow_->refresh(saving_);
  reset_->setEnabled(!saving_);
  add_->setEnabled(!saving_ && points_.size() < v2_area::kMaxPoints);
  remove_->setEnabled(!saving_ && points_.size() > v2_area::kMinPoints);
  counter_->setText(QStringLiteral("%1/%2").arg(points_.size()).arg(v2_area::kMaxPoints));
  cancel_->setEnabled(!saving_);
  save_->setEnabled(!saving_);
  save_->setText(saving_ ? QString() : shell::trKey("保存"));
  saveSpinner_->move((save_->width() - saveSpinner_->width()) / 2, (save_->height() - saveSpinner_->height()) / 2);
  saveSpinner_->setVisible(saving_);
  canvas_->setEditable(!saving_);
  canvas_->setTextureId(background_->sceneTextureId());
  canvas_->setLoadingPreview(background_->sceneCreating());
  background_->afterRedraw();
}

QCoro::Task<bool> openV2AreaEditor(std::shared_ptr<model::DeviceModel> device, v2_area::Rule rule,
                                   core::Rx<bool>& saving) {
  IPlayerControl* player = &BindingScenePlayer::instance();
  auto* dialog = new V2AreaEditorDialog(std::move(device), rule, saving, player, appTextureSource());
  const int result = co_await core::execDialog(dialog);
  co_return result == QDialog::Accepted;
}

}  // namespace pages
