/*
 * Puts the detection-area dialog together and keeps its widgets in step with its state and its
 * live background. User actions go to the state's methods or to the background; their changed
 * signals both lead to redraw, which sets every view from the current values. Loading starts with
 * the first show event, and the state's saved signal closes the dialog as accepted. Each way of
 * closing passes through done, which holds the dialog open during a save and otherwise shuts down
 * the state and the background before the dialog ends.
 */
#include "pages/app_device_monitor/detection_area/detection_area_dialog.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/coro.h"
#include "core/dialogs.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_monitor/detection_area/detection_area_side_panel.h"
#include "pages/app_device_monitor/detection_area/detection_area_state.h"
#include "pages/app_device_monitor/detection_area/detection_grid_editor.h"
#include "pages/chrome/theme_access.h"
#include "pages/live_background/binding_scene_player.h"
#include "pages/live_background/live_picture_background.h"
#include "pages/services/texture_source.h"
#include "translations/tr.h"
#include "widgets/device_list/views/loading_animations.h"

namespace pages {
namespace {

// Width over height, 16:9; placeEditor fits the editor to it.
constexpr double kPictureAspect = 1.7777777777777777;
// Footer width in pixels below which the hint gets a line of its own.
constexpr int kNarrowFooter = 600;

QFrame* divider() {
  auto* line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setStyleSheet(QStringLiteral("color: %1;").arg(colourOf(currentTheme().dividerColor).name()));
  return line;
}

// Calls `onResize` whenever the watched widget changes size.
class ResizeWatch final : public QObject {
 public:
  // The watched widget becomes the parent, so the filter is freed with it and needs no pointer
  // kept elsewhere.
  ResizeWatch(QWidget* watched, std::function<void()> onResize) : QObject(watched), onResize_(std::move(onResize)) {
    watched->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    // False lets the event go on to the widget; the watch only listens.
    if (event->type() == QEvent::Resize) onResize_();
    return false;
  }

 private:
  std::function<void()> onResize_;
};

}  // namespace

QSize DetectionAreaDialog::sizeFor(QSize window) {
  // Each side is chosen on its own. A window of 1460 x 820 gives 1100 x 720; one of 1000 x 700
  // gives 920 x 620, which leaves 80 pixels free in each direction.
  return {window.width() >= 1180 ? 1100 : window.width() - 80, window.height() >= 760 ? 720 : window.height() - 80};
}

DetectionAreaDialog::DetectionAreaDialog(std::shared_ptr<model::DeviceModel> device, CustomAreaType areaType,
                                         IPlayerControl* player, engine::TextureSource* textures, QWidget* parent)
    : QDialog(parent), device_(std::move(device)) {
  setObjectName(QStringLiteral("detectionAreaDialog"));
  // Created before the background and the side panel, as both reach into it. The dialog is its
  // parent.
  state_ = new DetectionAreaDialogState(device_, areaType, this);
  // The sensor index is looked up at each call, so the background follows the chosen sensor;
  // without an active session it is 0.
  background_ = new LivePictureBackground(
      device_, [this] { return state_->activeSession() ? state_->activeSession()->sensor.index : 0; }, this, player);
  const shell::AppThemeData theme = currentTheme();
  setStyleSheet(QStringLiteral("QDialog#detectionAreaDialog { background: %1; border-radius: 12px; }")
                    .arg(colourOf(theme.dialogBackground).name()));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 0, 24, 0);
  column->setSpacing(0);

  auto* header = new QWidget;
  header->setFixedHeight(58);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(0, 6, 0, 6);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  auto* title = new QLabel(shell::trKey("绘制侦测区域"));
  title->setObjectName(QStringLiteral("detectionAreaTitle"));
  title->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold;"));
  auto* subtitle = new QLabel(QString::fromStdString(device_ ? device_->name.value() : std::string()) +
                              QStringLiteral("  ·  ") + shell::trKey(detection_grid::areaKindOf(areaType).nameKey));
  subtitle->setObjectName(QStringLiteral("detectionAreaSubtitle"));
  subtitle->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
  titles->addWidget(title);
  titles->addWidget(subtitle);
  headerRow->addLayout(titles, 1);
  close_ = new QPushButton(QStringLiteral("✕"));
  close_->setObjectName(QStringLiteral("detectionAreaClose"));
  close_->setToolTip(shell::trKey("关闭"));
  close_->setFlat(true);
  close_->setFixedSize(32, 32);
  close_->setCursor(Qt::PointingHandCursor);
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  headerRow->addWidget(close_);
  column->addWidget(header);
  column->addWidget(divider());

  // The pages are added in the order loading, error, content. redraw picks them by the indexes 0,
  // 1 and 2, so the order here must stay the same.
  body_ = new QStackedWidget;
  body_->setObjectName(QStringLiteral("detectionAreaBody"));
  auto* loading = new QWidget;
  loading->setObjectName(QStringLiteral("detectionAreaLoading"));
  auto* loadingColumn = new QVBoxLayout(loading);
  loadingColumn->addStretch(1);
  loadingColumn->addWidget(new widgets::ProgressSpinner(36), 0, Qt::AlignHCenter);
  loadingColumn->addWidget(new QLabel(shell::trKey("加载中")), 0, Qt::AlignHCenter);
  loadingColumn->addStretch(1);
  body_->addWidget(loading);

  auto* error = new QWidget;
  error->setObjectName(QStringLiteral("detectionAreaError"));
  auto* errorColumn = new QVBoxLayout(error);
  errorColumn->addStretch(1);
  auto* errorIcon = new QLabel(QStringLiteral("⚠"));
  errorIcon->setStyleSheet(QStringLiteral("color: %1; font-size: 36pt;").arg(colourOf(theme.error).name()));
  errorColumn->addWidget(errorIcon, 0, Qt::AlignHCenter);
  errorColumn->addWidget(new QLabel(shell::trKey("设置失败")), 0, Qt::AlignHCenter);
  errorText_ = new QLabel;
  errorText_->setObjectName(QStringLiteral("detectionAreaErrorText"));
  errorText_->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
  errorColumn->addWidget(errorText_, 0, Qt::AlignHCenter);
  auto* retry = new QPushButton(shell::trKey("重试一次"));
  retry->setObjectName(QStringLiteral("detectionAreaRetry"));
  retry->setCursor(Qt::PointingHandCursor);
  // Runs the same load as the first show; the page changes when the state reports it.
  connect(retry, &QPushButton::clicked, this, [this] { core::launch(state_->_loadAreas(), "area: retry"); });
  errorColumn->addWidget(retry, 0, Qt::AlignHCenter);
  errorColumn->addStretch(1);
  body_->addWidget(error);

  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("detectionAreaContent"));
  auto* contentRow = new QHBoxLayout(content);
  contentRow->setContentsMargins(0, 16, 0, 16);
  contentRow->setSpacing(18);
  editorBox_ = new QWidget;
  editorBox_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  editor_ = new DetectionGridEditor(textures, editorBox_);
  // The editor reports the whole set of cells, which goes to the active area in the state; redraw
  // brings it back through setBlockedCells.
  editor_->setOnChanged([this](detection_grid::Cells cells) { state_->_updateCurrentArea(std::move(cells)); });
  // The editor sits in its box without a layout, because it must keep the picture's proportions.
  // The watch places it anew at every size change.
  new ResizeWatch(editorBox_, [this] { placeEditor(); });
  contentRow->addWidget(editorBox_, 1);
  panel_ = new DetectionAreaSidePanel(*state_, *background_);
  contentRow->addWidget(panel_);
  body_->addWidget(content);
  column->addWidget(body_, 1);
  column->addWidget(divider());

  footer_ = new QWidget;
  footer_->setObjectName(QStringLiteral("detectionAreaFooter"));
  footerHint_ = new QLabel(shell::trKey("默认全部区域报警；不需要侦测的区域请涂盖，可通过以下方式设置"));
  footerHint_->setObjectName(QStringLiteral("detectionAreaFooterHint"));
  footerHint_->setWordWrap(true);
  // Room for two lines of text at most, so that a long translation cannot push past the footer's
  // fixed height.
  footerHint_->setMaximumHeight(footerHint_->fontMetrics().lineSpacing() * 2 + 2);
  footerHint_->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
  cancel_ = new QPushButton(shell::trKey("取消"));
  cancel_->setObjectName(QStringLiteral("detectionAreaCancel"));
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  save_ = new QPushButton(shell::trKey("保存"));
  save_->setObjectName(QStringLiteral("detectionAreaSave"));
  save_->setMinimumWidth(96);
  connect(save_, &QPushButton::clicked, this, [this] { core::launch(state_->_saveAreas(), "area: save"); });
  // A child of the save button outside any layout, so redraw has to centre it by hand.
  saveSpinner_ = new widgets::ProgressSpinner(18, save_);
  saveSpinner_->hide();
  // The grid installs itself on the footer and stays empty here; layFooter fills it and relies on
  // it being there.
  new QGridLayout(footer_);
  column->addWidget(footer_);
  layFooter();

  connect(state_, &DetectionAreaDialogState::changed, this, &DetectionAreaDialog::redraw);
  connect(background_, &LivePictureBackground::changed, this, &DetectionAreaDialog::redraw);
  connect(state_, &DetectionAreaDialogState::saved, this, &QDialog::accept);
  // Shows the state as it is before loading has begun, since no signal has come yet.
  redraw();
}

DetectionAreaDialog::~DetectionAreaDialog() {
  // Repeats what done does, for a dialog that is destroyed without having been closed. After a
  // normal close both calls come a second time. They run while the two child objects still exist,
  // as QObject deletes the children later.
  state_->markClosed();
  background_->dispose();
}

void DetectionAreaDialog::layFooter() {
  // The cast is unchecked and holds because the constructor gives the footer a QGridLayout.
  auto* grid = static_cast<QGridLayout*>(footer_->layout());
  // The items go with their places; the widgets stay (laid out again below).
  while (grid->count() > 0) delete grid->takeAt(0);
  grid->setContentsMargins(0, 10, 0, 10);
  // A width of 0 means the footer has not been laid out yet and gets the wide form.
  const bool narrow = footer_->width() > 0 && footer_->width() < kNarrowFooter;
  if (narrow) {
    // The hint spans all three columns of the first row; the buttons take columns 1 and 2 below
    // it, pushed right by the stretch of column 0.
    grid->addWidget(footerHint_, 0, 0, 1, 3);
    grid->setColumnStretch(0, 1);
    grid->addWidget(cancel_, 1, 1);
    grid->addWidget(save_, 1, 2);
    footer_->setFixedHeight(108);
  } else {
    grid->addWidget(footerHint_, 0, 0);
    grid->setColumnStretch(0, 1);
    grid->addWidget(cancel_, 0, 1);
    grid->addWidget(save_, 0, 2);
    footer_->setFixedHeight(64);
  }
}

void DetectionAreaDialog::placeEditor() {
  // Tries the full width first and falls back to the full height. In a box of 800 x 400 the height
  // would be about 450, so it becomes 400 and the width 711; the editor then starts at x = 44, y =
  // 0.
  const QSize box = editorBox_->size();
  int width = box.width();
  int height = static_cast<int>(width / kPictureAspect);
  if (height > box.height()) {
    height = box.height();
    width = static_cast<int>(height * kPictureAspect);
  }
  editor_->setGeometry((box.width() - width) / 2, (box.height() - height) / 2, width, height);
}

void DetectionAreaDialog::redraw() {
  const bool loading = state_->loading();
  const bool saving = state_->saving();
  const bool failed = state_->errorText().has_value();
  // Loading wins over an error, so a retry shows the spinner even if an old error text is still
  // set.
  body_->setCurrentIndex(loading ? 0 : failed ? 1 : 2);
  errorText_->setText(state_->errorText().value_or(QString()));
  close_->setEnabled(!saving);
  cancel_->setEnabled(!saving);
  // Saving needs loaded areas, so the button is off on the loading and error pages as well as
  // during a save.
  save_->setEnabled(!saving && !loading && !failed);
  save_->setText(saving ? QString() : shell::trKey("保存"));
  saveSpinner_->move((save_->width() - saveSpinner_->width()) / 2, (save_->height() - saveSpinner_->height()) / 2);
  saveSpinner_->setVisible(saving);
  // With no active session the editor keeps the cells it has.
  if (const auto* session = state_->activeSession()) editor_->setBlockedCells(session->blockedCells);
  editor_->setEraseMode(state_->eraseMode());
  editor_->setEnabledForEditing(!saving);
  editor_->setTextureId(background_->sceneTextureId());
  editor_->setLoadingPreview(background_->sceneCreating());
  panel_->refresh();
  // The background's follow-up work runs only while the editor page is shown; on the other two
  // pages the preview is scheduled with no value instead.
  if (!loading && !failed) background_->afterRedraw();
  else background_->_schedulePreviewSceneTexture(std::nullopt);
}

void DetectionAreaDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can receive more than one show event; the flag keeps loading to the first.
  if (started_) return;
  started_ = true;
  core::launch(state_->_loadAreas(), "area: load");
}

void DetectionAreaDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  layFooter();
}

void DetectionAreaDialog::done(int result) {
  // Escape and the window's close button reach this through QDialog::reject, so disabling the two
  // buttons would not be enough during a save. Accepted must pass, because saved may arrive while
  // saving() is still true.
  if (state_->saving() && result != QDialog::Accepted) return;
  state_->markClosed();
  background_->dispose();
  QDialog::done(result);
}

QCoro::Task<bool> openDetectionAreaDialog(std::shared_ptr<model::DeviceModel> device, CustomAreaType areaType) {
  IPlayerControl* player = &BindingScenePlayer::instance();
  auto* dialog = new DetectionAreaDialog(std::move(device), areaType, player, appTextureSource());
  const QWidget* window = QApplication::activeWindow();
  // Without an active window the size is worked out for 1460 x 820, which gives 1100 x 720.
  dialog->setFixedSize(DetectionAreaDialog::sizeFor(window ? window->size() : QSize(1460, 820)));
  const int result = co_await core::execDialog(dialog);
  co_return result == QDialog::Accepted;
}

}  // namespace pages
