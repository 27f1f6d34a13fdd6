/*
 * Draws the row of tabs for the selected device and turns a click into a stored index. Changes to
 * the window's state or the device model lead to rebuild, which throws the old tabs away and makes
 * new ones from the current values. A click takes the same path: it only writes the index to the
 * state, and the state's notice brings the new marking. A tab therefore never changes its title,
 * marking or dot during its life.
 */
#include "widgets/management/top_bar.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include "core/language_follower.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/management/app_device_manage_state.h"
#include "widgets/management/device_tabs.h"

namespace widgets {
namespace top_bar {
namespace {

constexpr int kLeadingGap = 15;
constexpr int kTabGap = 10;
constexpr int kTitleLeft = 10;
constexpr int kTitleRight = 5;
constexpr int kSelectedHeight = 30;
constexpr int kUnselectedHeight = 35;
constexpr int kSelectedTitleSize = 16;
constexpr int kUnselectedTitleSize = 15;
constexpr int kDotSide = 8;
constexpr int kDotTop = 5;
constexpr int64_t kFirmwareOffered = 2;
constexpr const char* kHealthTitle = shell::trNoop("健康");
constexpr QRgb kDotColour = 0xFFF44336;

}  // namespace
}  // namespace top_bar

using namespace top_bar;

std::vector<std::string> getTitleList(const AppDeviceManageState& state) {
  std::vector<std::string> titles;
  // Keeps the order of deviceTabs, so a title's position is also its page index.
  for (const DeviceTab tab : deviceTabs(state)) titles.push_back(deviceTabTitle(tab, state));
  return titles;
}

int _safeCurrentIndex(const AppDeviceManageState& state, const std::vector<std::string>& titles) {
  const std::shared_ptr<model::DeviceModel> model = state.selectedDeviceModel();
  if (titles.empty() || !model) return 0;
  const int* stored = state.barCurrentIndex.find(model->id);
  // An index out of range is passed over but left in the map. With 4 stored and five tabs, the
  // last is marked; when one tab goes, the first is marked; when it returns, 4 counts again.
  if (!stored || *stored < 0 || *stored >= static_cast<int>(titles.size())) return 0;
  return *stored;
}

TopBar::TopBar(TopBarLogic& logic, QWidget* parent) : QWidget(parent), logic_(logic), row_(new QHBoxLayout(this)) {
  row_->setContentsMargins(kLeadingGap, 0, 0, 0);
  row_->setSpacing(0);
  AppDeviceManageState& state = logic_.manageState();
  // Another device needs new model listeners before the redraw; the values listened to below only
  // need the redraw.
  state.deviceModel.listen(this, [this](const auto&) {
    followSelectedDevice();
    rebuild();
  });
  const auto changed = [this](const auto&) { rebuild(); };
  state.supportWorkingMode.listen(this, changed);
  state.power_enabled.listen(this, changed);
  state.barCurrentIndex.listen(this, changed);
  followSelectedDevice();
  rebuild();
  core::rebuildAfterLanguageChange(this, [this] { rebuild(); });
}

TopBar::~TopBar() = default;

void TopBar::followSelectedDevice() {
  // Drops the subscriptions to the previous device or channel, so its later changes no longer
  // redraw this bar.
  device_listeners_.clear();
  AppDeviceManageState& state = logic_.manageState();
  const auto& entry = state.deviceModel.value();
  if (!entry) return;
  const auto changed = [this](const auto&) {
    followSelectedDevice();
    rebuild();
  };
  // The chosen NVR channel decides which model the bar reads.
  device_listeners_.push_back(entry->deviceManageSelectedNvrChannel.listen(changed));
  const std::shared_ptr<model::DeviceModel> model = entry->device();
  // The channel listener is already in place, so choosing a channel later still leads back here
  // even when there is no model now.
  if (!model) return;
  // These values change what the tabs show but not which model is read, so subscribing again isn't
  // needed.
  const auto reread = [this](const auto&) { rebuild(); };
  device_listeners_.push_back(model->supportAIDetection.listen(reread));
  device_listeners_.push_back(model->notShowTF.listen(reread));
  device_listeners_.push_back(model->isNvrSupportRecmode.listen(reread));
  device_listeners_.push_back(model->isSupportLowPower.listen(reread));
  device_listeners_.push_back(model->firmwareLevel.listen(reread));
}

void TopBar::rebuild() {
  for (TopBarTab* tab : tabs_) {
    // A rebuild can run inside a tab's own clicked signal, by way of select and the state's
    // notice. Deleting the tab at once would destroy the sender in mid-call, so it is hidden now
    // and deleted from the event loop.
    tab->hide();
    tab->deleteLater();
  }
  // Deleting the layout's items below frees the spacings and the widget wrappers, not the tabs
  // themselves, which deleteLater handles.
  tabs_.clear();
  while (row_->count() > 0) delete row_->takeAt(0);
  const AppDeviceManageState& state = logic_.manageState();
  const std::vector<std::string> titles = getTitleList(state);
  const int selected = _safeCurrentIndex(state, titles);
  const std::shared_ptr<model::DeviceModel> model = state.selectedDeviceModel();
  const QString health = shell::trKey(kHealthTitle);
  for (size_t i = 0; i < titles.size(); ++i) {
    const QString title = shell::trKey(titles[i]);
    // The health tab is recognised by its title; both sides are translated in the same run, so
    // they match in any language.
    const bool dot = model && title == health && model->firmwareLevel.value() == kFirmwareOffered;
    auto* tab = new TopBarTab(title, static_cast<int>(i) == selected, dot);
    tab->setObjectName(QStringLiteral("deviceTab%1").arg(i));  // found by position in the end-to-end tests
    // The marked tab gets no connection, so clicking it does nothing. The index is captured by
    // value, as the loop variable is gone by the time of a click.
    if (static_cast<int>(i) != selected) {
      connect(tab, &TopBarTab::clicked, this, [this, index = static_cast<int>(i)] { select(index); });
    }
    // Tabs of 30 and 35 pixels share their bottom edge.
    row_->addWidget(tab, 0, Qt::AlignBottom);
    row_->addSpacing(kTabGap);
    tabs_.push_back(tab);
  }
  // Takes up the remaining width, so the tabs stay packed at the left.
  row_->addStretch(1);
}

void TopBar::select(int index) {
  AppDeviceManageState& state = logic_.manageState();
  // Read at the time of the click, so the index is stored under the device selected then.
  const std::shared_ptr<model::DeviceModel> model = state.selectedDeviceModel();
  if (!model) return;
  // put() notifies the map's observers: the bar and the window's page follow.
  state.barCurrentIndex.put(model->id, index);
}

TopBarTab::TopBarTab(const QString& title, bool selected, bool showsDot, QWidget* parent)
    : QWidget(parent), title_(title), selected_(selected), shows_dot_(showsDot) {
  // The size can be fixed once, since the title, marking and dot that decide it stay as
  // constructed.
  setFixedSize(sizeHint());
  setCursor(selected ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

QFont TopBarTab::titleFont() const {
  QFont font = this->font();
  // Measuring and painting both use this font; if they differed, the text would no longer fit the
  // fixed width.
  font.setPixelSize(selected_ ? kSelectedTitleSize : kUnselectedTitleSize);
  font.setBold(selected_);
  return font;
}

QSize TopBarTab::sizeHint() const {
  const QFontMetrics metrics(titleFont());
  const int dot = shows_dot_ ? kDotSide : 0;
  // A title 40 pixels wide with a dot gives 10 + 40 + 5 + 8 = 63; paintEvent puts the dot at 55,
  // so it ends exactly at the edge.
  return {kTitleLeft + metrics.horizontalAdvance(title_) + kTitleRight + dot,
          selected_ ? kSelectedHeight : kUnselectedHeight};
}

void TopBarTab::mouseReleaseEvent(QMouseEvent* event) {
  // Letting go outside the tab cancels the click, as with an ordinary button.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

void TopBarTab::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The theme is read on each paint, so a repaint is enough to pick up new colours.
  const shell::AppThemeData theme = currentTheme();
  painter.setFont(titleFont());
  painter.setPen(colourOf(selected_ ? theme.primary : theme.onSurface));
  const QFontMetrics metrics(titleFont());
  const int textWidth = metrics.horizontalAdvance(title_);
  painter.drawText(QRect(kTitleLeft, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, title_);
  if (shows_dot_) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(kDotColour));
    painter.drawEllipse(QRect(kTitleLeft + textWidth + kTitleRight, kDotTop, kDotSide, kDotSide));
  }
}

}  // namespace widgets
