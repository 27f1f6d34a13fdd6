/*
 * Builds the page's widgets once from the device in the controller's state and keeps the picture
 * and the slider in step with its detectionRange. A released slider hands its value to
 * sliderChange, which writes detectionRange, and the listeners set up here show the result. A
 * refused distance is undone the same way, by the old one being written back. The device has to be
 * in the state before buildLayout runs, since it is read there a single time.
 */
#include "pages/app_detection_distance/app_detection_distance_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QSlider>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/coro.h"
#include "model/view_model/device_model.h"
#include "pages/chrome/dialog_page_title.h"
#include "pages/chrome/theme_access.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages {
namespace detection_distance_page {
namespace {

constexpr int kBusyHeight = 80;

struct Scale {
  std::vector<QString> labels;
  int maximum;
};

// The number of labels has to equal maximum, because the labels are spread evenly above the
// slider's steps.
Scale scaleOf(const model::DeviceModel& device) {
  if (device.support_pir_level.value()) {
    Scale fine{{}, 10};
    for (int i = 1; i <= 10; ++i) fine.labels.push_back(QString::number(i));
    return fine;
  }
  return {{shell::trKey("近"), shell::trKey("中"), shell::trKey("远")}, 3};
}

// The slider block: a busy bar while the device has not reported its distance, then
// the labels and the slider at the reported distance.
QWidget* sliderBlock(const model::ModelPtr& device, DistanceSliderLogic& logic) {
  auto* block = new QWidget;
  auto* stack = new QStackedLayout(block);
  auto* busy = new QProgressBar;
  busy->setObjectName(QStringLiteral("distanceBusy"));
  // A minimum and maximum of 0 put the Qt bar into its busy state, with no percentage.
  busy->setRange(0, 0);
  busy->setTextVisible(false);
  busy->setFixedHeight(4);
  auto* busyArea = new QWidget;
  busyArea->setFixedHeight(kBusyHeight);
  auto* busyColumn = new QVBoxLayout(busyArea);
  busyColumn->addWidget(busy, 0, Qt::AlignVCenter);
  stack->addWidget(busyArea);

  // Read once, so a later change of support_pir_level does not alter a block that is already
  // built.
  const Scale scale = scaleOf(*device);
  auto* shown = new QWidget;
  auto* column = new QVBoxLayout(shown);
  auto* labels = new QHBoxLayout;
  for (const QString& text : scale.labels) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    labels->addWidget(label, 1);
  }
  column->addLayout(labels);
  auto* slider = new QSlider(Qt::Horizontal);
  slider->setObjectName(scale.maximum == 10 ? QStringLiteral("distanceSliderFine") : QStringLiteral("distanceSlider"));
  slider->setRange(1, scale.maximum);
  // With Qt's default page step of 10, one click on the groove would jump to the end of either
  // scale.
  slider->setPageStep(1);
  slider->setTickPosition(QSlider::TicksBelow);
  slider->setTracking(false);  // one value when the thumb is let go
  column->addWidget(slider);
  column->addStretch();
  stack->addWidget(shown);

  const auto follow = [stack, slider](const std::optional<int64_t>& distance) {
    // The indexes follow the order of the addWidget calls above: 0 is the busy area, 1 the slider.
    stack->setCurrentIndex(distance ? 1 : 0);
    // A distance that arrives in mid-drag does not pull the thumb away from the user.
    if (distance && !slider->isSliderDown()) {
      // Without the blocker setValue would emit valueChanged and send the reported distance back
      // as if it had been chosen. Qt also bounds the value to the range, so a 7 on the three-step
      // slider shows as 3.
      const QSignalBlocker quiet(slider);
      slider->setValue(static_cast<int>(*distance));
    }
  };
  follow(device->detectionRange.value());
  device->detectionRange.listen(block, follow);
  QObject::connect(slider, &QSlider::valueChanged, block, [&logic](int value) {
    core::launch(logic.sliderChange(value), "sliderChange");
  });
  return block;
}

}  // namespace
}  // namespace detection_distance_page

using namespace detection_distance_page;

const char* distancePicture(std::optional<int64_t> distance) {
  // An empty optional equals no number, so an unknown distance falls through to the last return.
  if (distance == 2) return "icons/d_distance_2.png";
  if (distance == 3) return "icons/d_distance_3.png";
  return "icons/d_distance_1.png";
}

QWidget* AppDetectionDistancePage::buildLayout() {
  AppDetectionDistanceLogic& logic = controller();
  const model::ModelPtr device = logic.state().deviceModel;
  const shell::AppThemeData theme = currentTheme();
  auto* root = new QWidget;
  root->setObjectName(QStringLiteral("detectionDistancePage"));
  root->setAttribute(Qt::WA_StyledBackground);
  root->setStyleSheet(
      QStringLiteral("QWidget#detectionDistancePage { background: %1; }").arg(colourOf(theme.cardColor).name()));
  auto* column = new QVBoxLayout(root);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addLayout(makeDialogPageTitle(shell::trKey("侦测距离"), QStringLiteral("detectionDistanceTitle"),
                                       QStringLiteral("detectionDistanceClose")));

  auto* body = new QWidget;
  auto* rows = new QVBoxLayout(body);
  rows->setContentsMargins(20, 10, 20, 10);
  auto* picture = new QLabel;
  picture->setObjectName(QStringLiteral("distancePicture"));
  picture->setAlignment(Qt::AlignCenter);
  rows->addWidget(picture);
  auto* hint = new QLabel(shell::trKey("使用滑块调整侦测距离"));
  hint->setObjectName(QStringLiteral("distanceHint"));
  rows->addWidget(hint);
  auto* divider = new QFrame;
  divider->setFixedHeight(1);
  // HexArgb keeps the alpha of the divider colour, which a plain name() would drop.
  divider->setStyleSheet(QStringLiteral("background: %1;").arg(colourOf(theme.dividerColor).name(QColor::HexArgb)));
  rows->addWidget(divider);
  rows->addSpacing(10);
  // Without a device the title, hint and divider still appear, but the picture stays empty and
  // there is no slider.
  if (device) {
    const auto showPicture = [picture](const std::optional<int64_t>& distance) {
      const char* name = distancePicture(distance);
      // The property keeps the asset's name readable on the label, which the pixmap alone would
      // not.
      picture->setProperty("asset", QString::fromLatin1(name));
      picture->setPixmap(widgets::assetPixmap(name));
    };
    showPicture(device->detectionRange.value());
    device->detectionRange.listen(picture, showPicture);
    rows->addWidget(sliderBlock(device, logic.slider()));
  }
  rows->addStretch();
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(body);
  // The selector reaches the body inside the viewport, so the root's card colour shows through.
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  column->addWidget(scroll, 1);
  return root;
}

}  // namespace pages
