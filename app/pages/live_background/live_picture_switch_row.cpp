#include "pages/live_background/live_picture_switch_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/coro.h"
#include "pages/chrome/theme_access.h"
#include "pages/live_background/live_picture_background.h"
#include "translations/tr.h"
#include "widgets/controls/switch_button.h"
#include "widgets/device_list/views/loading_animations.h"

namespace pages {

LivePictureSwitchRow::LivePictureSwitchRow(LivePictureBackground& background, const QString& namePrefix,
                                           QPixmap mark, QWidget* parent)
    : QWidget(parent), background_(background) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  if (!mark.isNull()) {
    auto* icon = new QLabel;
    icon->setPixmap(mark);
    row->addWidget(icon);
  }
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  title_ = new QLabel(shell::trKey("预览视频画面"));
  title_->setObjectName(namePrefix + QStringLiteral("BackgroundTitle"));
  offline_ = new QLabel(shell::trKey("设备离线，无法修改参数"));
  offline_->setObjectName(namePrefix + QStringLiteral("BackgroundOffline"));
  offline_->setStyleSheet(QStringLiteral("color: #9E9E9E; font-size: 9pt;"));
  texts->addWidget(title_);
  texts->addWidget(offline_);
  row->addLayout(texts, 1);
  switch_ = new widgets::SwitchButton(colourOf(currentTheme().primary));
  switch_->setObjectName(namePrefix + QStringLiteral("BackgroundSwitch"));
  connect(switch_, &widgets::SwitchButton::switchRequested, this, [this](bool on) {
    core::launch(background_._setPreviewBackgroundEnabled(on), "area background: switch");
  });
  row->addWidget(switch_);
  spinner_ = new widgets::ProgressSpinner(20);
  spinner_->setObjectName(namePrefix + QStringLiteral("BackgroundStarting"));
  row->addWidget(spinner_);
}

void LivePictureSwitchRow::refresh(bool saving) {
  const bool allowed = background_._canEnablePreviewBackground();
  title_->setEnabled(allowed);
  title_->setStyleSheet(allowed ? QString() : QStringLiteral("color: #9E9E9E;"));
  offline_->setVisible(!allowed);
  switch_->setChecked(background_.enabled() && allowed);
  switch_->setEnabled(allowed && !saving && !background_.starting());
  switch_->setVisible(!background_.starting());
  spinner_->setVisible(background_.starting());
}

}  // namespace pages
