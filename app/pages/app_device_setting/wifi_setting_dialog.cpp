/*
 * Shows the camera's current network and the networks it found, and starts a join from a clicked
 * row. The dialog keeps no copy of the list: showCurrent and showList draw from
 * AppDeviceSettingState, and listeners set up in the constructor run them again on changes. A
 * click reaches eventFilter, which finds the network through the SSID stored on the row and hands
 * it to _handleWifiSelected together with join_. _showWifiSettingDialog starts a list refresh,
 * opens the dialog and ties join_ to DeviceWifiLogic::setDeviceWifi.
 */
#include "pages/app_device_setting/wifi_setting_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "core/coro.h"
#include "device/records/control_lists.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_setting/wifi_join_dialogs.h"
#include "translations/tr.h"
#include "widgets/device_list/views/loading_animations.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/message_dialog/dialog_look.h"

namespace pages {

using model::WifiMode;

namespace wifi_setting_dialog {

constexpr int kWifiDialogRadius = 10;
// The link between a row widget and its network: buildRow writes this property, eventFilter and
// rowOf read it.
constexpr const char* kSsidProperty = "wifiSsid";

// A new QPixmap has undefined content, so it must be filled before anything is painted on it.
QPixmap blank(int side) {
  QPixmap picture(side, side);
  picture.fill(Qt::transparent);
  return picture;
}

// An Ethernet plug and a SIM card, drawn; Wi-Fi and the unknown device are the panel's.
QPixmap wiredPicture(const QColor& colour, int side) {
  QPixmap picture = blank(side);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  // The pen grows with the picture: 2 px at a side of 24.
  painter.setPen(QPen(colour, side / 12.0));
  const qreal s = side;
  QPainterPath plug;
  // The outline runs clockwise from the top left: a box between 0.2 and 0.8 of the side, with a
  // narrower tab from 0.38 to 0.62 at the bottom.
  plug.moveTo(s * 0.2, s * 0.3);
  plug.lineTo(s * 0.8, s * 0.3);
  plug.lineTo(s * 0.8, s * 0.7);
  plug.lineTo(s * 0.62, s * 0.7);
  plug.lineTo(s * 0.62, s * 0.8);
  plug.lineTo(s * 0.38, s * 0.8);
  plug.lineTo(s * 0.38, s * 0.7);
  plug.lineTo(s * 0.2, s * 0.7);
  plug.closeSubpath();
  painter.drawPath(plug);
  // Three short contacts hang from the top edge of the plug.
  for (qreal x : {0.35, 0.5, 0.65}) painter.drawLine(QPointF(s * x, s * 0.3), QPointF(s * x, s * 0.45));
  return picture;
}

QPixmap simPicture(const QColor& colour, int side) {
  QPixmap picture = blank(side);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour, side / 12.0));
  const qreal s = side;
  QPainterPath card;
  card.moveTo(s * 0.25, s * 0.12);
  card.lineTo(s * 0.6, s * 0.12);
  // The slanted line from (0.6, 0.12) to (0.78, 0.3) is the cut corner that marks the shape as a
  // SIM card.
  card.lineTo(s * 0.78, s * 0.3);
  card.lineTo(s * 0.78, s * 0.88);
  card.lineTo(s * 0.25, s * 0.88);
  card.closeSubpath();
  painter.drawPath(card);
  painter.drawRect(QRectF(s * 0.36, s * 0.45, s * 0.3, s * 0.3));
  return picture;
}

// The dialog's body: as high as the window allows, whatever its rows need.
class FixedHeightBody final : public QWidget {
 public:
  explicit FixedHeightBody(int height) : height_(height) { setFixedHeight(height); }
  // Layouts that ask for a height at a given width get the fixed one, so a long list scrolls
  // inside the body instead of stretching the card.
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int) const override { return height_; }

 private:
  int height_;
};

}  // namespace wifi_setting_dialog

using namespace wifi_setting_dialog;

QPixmap wifiAccessModePicture(DeviceNetworkAccessMode mode, int side) {
  const QColor primary = widgets::colourOf(widgets::currentTheme().primary);
  const QColor disabled = widgets::colourOf(widgets::currentTheme().outline);
  switch (mode) {
    case DeviceNetworkAccessMode::wifi: return widgets::panelIcon(widgets::PanelIcon::wifi, primary, side);
    case DeviceNetworkAccessMode::wired: return wiredPicture(primary, side);
    case DeviceNetworkAccessMode::sim: return simPicture(primary, side);
    // Leaves the switch for the fallback below, which is drawn in the outline colour instead of
    // the primary one.
    case DeviceNetworkAccessMode::unknown: break;
  }
  return widgets::panelIcon(widgets::PanelIcon::deviceUnknown, disabled, side);
}

namespace wifi_setting_dialog {

// The row's signal: a Wi-Fi icon in the level's colour, a lock for a secured network.
QPixmap signalPicture(const WifiMode& mode, const widgets::DialogStyles& styles) {
  const int level = DeviceWifiLogic::_wifiSignalLevel(mode);
  // Level 3 and up takes the primary colour, the others the text colour, and level 1 fades that to
  // alpha 120 of 255, a little under half.
  QColor colour = level >= 3 ? styles.primary : styles.bodyLarge.colour;
  if (level == 1) colour.setAlpha(120);
  QPixmap picture = blank(30);
  QPainter painter(&picture);
  // A 24 px icon on the 30 px picture leaves 3 px around it, and the lock reaches into that margin
  // at the lower right.
  painter.drawPixmap(3, 3, widgets::panelIcon(widgets::PanelIcon::wifi, colour, 24));
  // A network without a security value gets the lock too, matching wifiPasswordNeeded. The
  // manual-entry row stands for no particular network and gets none.
  if (mode.security != "0" && !DeviceWifiLogic::isManualEntry(mode)) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(styles.bodyLarge.colour, 1.4));
    // The half circle ends at y = 20, where the body starts; both are centred on x = 23.5.
    painter.drawArc(QRectF(20, 16, 7, 8), 0, 180 * 16);
    painter.setBrush(styles.bodyLarge.colour);
    painter.drawRoundedRect(QRectF(18.5, 20, 10, 8), 1.5, 1.5);
  }
  return picture;
}

}  // namespace wifi_setting_dialog

using namespace wifi_setting_dialog;

// `state` and `wifi` are kept as references, so they must live as long as the dialog; it rejects
// itself when `wifi` is destroyed. The widgets come first and the listeners last, because
// showCurrent and showList use nearly every widget made here.
WifiSettingDialog::WifiSettingDialog(QWidget* host, AppDeviceSettingState& state, DeviceWifiLogic& wifi, Join join)
    : AnswerDialog(host, Outside::closes), state_(state), wifi_(wifi), join_(std::move(join)) {
  setObjectName(QStringLiteral("wifiSettingDialog"));
  const widgets::DialogStyles styles = widgets::dialogStyles(widgets::currentTheme());
  // Takes 78 % of the host's height within 500 to 680: a host of 800 gives 624, one of 1000 gives
  // 680.
  const int height = std::clamp(int(host->height() * 0.78), 500, 680);
  // The lower bound of 500 may not fit a small window, so the host's height less 48 has the last
  // word: a host of 500 gives 452.
  auto* content = new FixedHeightBody(std::min(height, std::max(0, host->height() - 48)));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(20, 16, 20, 16);
  column->setSpacing(12);

  auto* titleRow = new QHBoxLayout;
  auto* title = widgets::styledLabel(shell::trKey("WiFi设置"), styles.titleLarge, Qt::AlignLeft | Qt::AlignVCenter);
  title->setObjectName(QStringLiteral("dialogTitle"));
  titleRow->addWidget(title, 1);
  auto* close = widgets::flatButton(QStringLiteral("✕"), {18, false, styles.mediumLabel}, 32);
  close->setObjectName(QStringLiteral("closeWifiSetting"));
  close->setToolTip(shell::trKey("关闭"));
  titleRow->addWidget(close);
  column->addLayout(titleRow);
  // The answer carries no meaning here; _showWifiSettingDialog drops it and needs just the end of
  // the dialog.
  connect(close, &QPushButton::clicked, this, [this] { choose(false); });

  auto* card = new QWidget;
  card->setObjectName(QStringLiteral("currentWifiCard"));
  card->setAttribute(Qt::WA_StyledBackground);
  card->setStyleSheet(QStringLiteral("#currentWifiCard { background: %1; border-radius: 10px; }").arg(styles.card.name()));
  auto* cardRow = new QHBoxLayout(card);
  cardRow->setContentsMargins(14, 10, 14, 10);
  accessIcon_ = new QLabel;
  accessIcon_->setObjectName(QStringLiteral("accessModeIcon"));
  accessIcon_->setFixedSize(24, 24);
  cardRow->addWidget(accessIcon_);
  auto* names = new QVBoxLayout;
  names->setSpacing(2);
  names->addWidget(widgets::styledLabel(shell::trKey("摄像机当前连接的网络"), {13, false, styles.mediumLabel},
                                       Qt::AlignLeft | Qt::AlignVCenter));
  currentName_ = widgets::styledLabel(QString(), {16, true, styles.bodyLarge.colour}, Qt::AlignLeft | Qt::AlignVCenter);
  currentName_->setObjectName(QStringLiteral("currentWifiName"));
  names->addWidget(currentName_);
  cardRow->addLayout(names, 1);
  column->addWidget(card);

  auto* header = new QHBoxLayout;
  header->addWidget(widgets::styledLabel(shell::trKey("可用WiFi网络"), {15, true, styles.bodyLarge.colour},
                                        Qt::AlignLeft | Qt::AlignVCenter),
                    1);
  refreshSpinner_ = new widgets::ProgressSpinner(16);
  header->addWidget(refreshSpinner_);
  refresh_ = widgets::flatButton(shell::trKey("刷新"), {14, false, styles.primary}, 32);
  refresh_->setObjectName(QStringLiteral("refreshWifi"));
  refresh_->setIcon(QIcon(widgets::panelIcon(widgets::PanelIcon::refresh, styles.primary, 16)));
  header->addWidget(refresh_);
  column->addLayout(header);
  // The same call, with the same argument, that _showWifiSettingDialog makes on opening. showList
  // disables the button while loading, so it cannot be clicked again during a refresh.
  connect(refresh_, &QPushButton::clicked, this, [this] {
    core::launch(wifi_.refreshDeviceWifiData(true), "Wi-Fi list refresh");
  });

  auto* scroll = new QScrollArea;
  scroll_ = scroll;
  scroll->setObjectName(QStringLiteral("wifiListScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  // The holder stays for the dialog's life; showList empties and refills rows_ inside it.
  listHolder_ = new QWidget;
  rows_ = new QVBoxLayout(listHolder_);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(0);
  scroll->setWidget(listHolder_);
  // The stretch factor gives the list the height that the other parts leave over.
  column->addWidget(scroll, 1);
  // Under the list: the rows keep their places.
  cut_ = widgets::styledLabel(
      shell::trParams("只列出设备找到的前@count个网络", {{"count", QString::number(device::kMaxScannedNetworks)}}),
      {13, false, styles.mediumLabel}, Qt::AlignLeft | Qt::AlignVCenter);
  cut_->setObjectName(QStringLiteral("wifiListCut"));
  cut_->setWordWrap(true);
  column->addWidget(cut_);
  loading_ = new widgets::ProgressSpinner(32);
  loading_->setObjectName(QStringLiteral("wifiListLoading"));
  column->addWidget(loading_, 0, Qt::AlignCenter);
  empty_ = widgets::styledLabel(shell::trKey("未获取到WiFi列表，请点击刷新重试"), {14, false, styles.mediumLabel});
  empty_->setObjectName(QStringLiteral("wifiListEmpty"));
  column->addWidget(empty_);
  setContent(content, styles.dialog, kWifiDialogRadius);

  // A new name touches the card alone. The other four values rebuild the list, since the rows also
  // depend on whether a join is running and for which network.
  state_.currentDeviceWifiName.listen(this, [this](const auto&) { showCurrent(); });
  state_.deviceWifiLoading.listen(this, [this](const auto&) { showList(); });
  state_.deviceWifiSetting.listen(this, [this](const auto&) { showList(); });
  state_.deviceWifiList.listen(this, [this](const auto&) { showList(); });
  state_.currentWifiMode.listen(this, [this](const auto&) { showList(); });
  // The page's controller and its state go together; the dialog goes with them.
  connect(&wifi_, &QObject::destroyed, this, [this] { reject(); });
  // The first fill: the listeners react to later changes, so the state as it stands must be drawn
  // once by hand.
  showCurrent();
  showList();
}

int WifiSettingDialog::cardWidth(const QRect& area) const {
  // Takes 42 % of the width within 460 to 620, then at most the area less 20: 1200 px gives 504,
  // while 400 px gives 380, below the usual minimum.
  return std::min(std::clamp(int(area.width() * 0.42), 460, 620), std::max(0, area.width() - 20));
}

void WifiSettingDialog::showCurrent() {
  const auto* entry = state_.deviceModel.value().get();
  const auto mode = wifi_.deviceNetworkAccessMode(entry);
  accessIcon_->setPixmap(wifiAccessModePicture(mode, 24));
  accessIcon_->setToolTip(shell::trKey("当前接入模式") + QStringLiteral(": ") + DeviceWifiLogic::accessModeText(mode));
  // The name comes from the state first, then from the current target's own wifissid, and shows as
  // "--" when both are empty.
  std::string name = state_.currentDeviceWifiName.value().value_or("");
  if (name.empty())
    if (const auto target = wifi_.currentTarget()) name = target->wifissid.value().value_or("");
  currentName_->setText(name.empty() ? QStringLiteral("--") : QString::fromStdString(name));
}

// Rebuilds the rows from scratch on each call, so it can run after any change, in any order,
// without comparing old and new lists.
void WifiSettingDialog::showList() {
  const bool loading = state_.deviceWifiLoading.value();
  const auto& list = state_.deviceWifiList.value();
  refresh_->setEnabled(!loading);
  refreshSpinner_->setVisible(loading);
  // The large spinner stands in for a list that is still empty. A refresh with rows present keeps
  // them in view and shows just the small spinner by the button.
  loading_->setVisible(loading && list.empty());
  empty_->setVisible(!loading && list.empty());
  scroll_->setVisible(!list.empty());
  // The manual-entry row is not a found network, so it must not count towards the limit.
  const auto networks =
      std::count_if(list.begin(), list.end(), [](const WifiMode& mode) { return !DeviceWifiLogic::isManualEntry(mode); });
  // Reaching the limit suggests that the device may have found more. The note waits until loading
  // ends.
  cut_->setVisible(!loading && networks >= device::kMaxScannedNetworks);
  // takeAt hands over the layout item but does not delete its widget, so both are released here.
  // deleteLater keeps a row alive until the event loop runs again, which matters when the rebuild
  // starts while that row is still handling its click.
  while (QLayoutItem* item = rows_->takeAt(0)) {
    // The stretch added at the end of the last build is an item without a widget.
    if (QWidget* widget = item->widget()) widget->deleteLater();
    delete item;
  }
  const widgets::DialogStyles styles = widgets::dialogStyles(widgets::currentTheme());
  for (size_t i = 0; i < list.size(); ++i) {
    // Dividers go between rows: three networks get two.
    if (i > 0) rows_->addWidget(widgets::dividerLine(styles.divider, Qt::Horizontal));
    rows_->addWidget(buildRow(list[i]));
  }
  // Takes the spare height so that a short list stays at the top instead of spreading out.
  rows_->addStretch(1);
}

QWidget* WifiSettingDialog::buildRow(const WifiMode& mode) {
  const widgets::DialogStyles styles = widgets::dialogStyles(widgets::currentTheme());
  const bool manual = DeviceWifiLogic::isManualEntry(mode);
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("wifiRow"));
  // Holds the full SSID, not the shortened text of the label, because the click looks the network
  // up by it.
  row->setProperty(kSsidProperty, QString::fromStdString(mode.ssid.value_or("")));
  // The arrow matches eventFilter, which starts no join while another is being set.
  row->setCursor(state_.deviceWifiSetting.value() ? Qt::ArrowCursor : Qt::PointingHandCursor);
  row->setMinimumHeight(52);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(4, 6, 4, 6);
  auto* icon = new QLabel;
  icon->setPixmap(signalPicture(mode, styles));
  icon->setFixedSize(30, 30);
  line->addWidget(icon);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* name = widgets::styledLabel(QString(), styles.bodyLarge, Qt::AlignLeft | Qt::AlignVCenter);
  name->setWordWrap(false);
  const QString ssid = manual ? shell::trKey("其他...") : QString::fromStdString(mode.ssid.value_or(""));
  name->setText(name->fontMetrics().elidedText(ssid, Qt::ElideRight, 380));
  texts->addWidget(name);
  if (manual)
    texts->addWidget(widgets::styledLabel(shell::trKey("手动输入WiFi名称、WiFi密码或重新连接WiFi"),
                                          {12, false, styles.mediumLabel}, Qt::AlignLeft | Qt::AlignVCenter));
  line->addLayout(texts, 1);
  const auto& joining = state_.currentWifiMode.value();
  // The row is matched by SSID against currentWifiMode; its spinner replaces the arrow for as long
  // as the join runs.
  if (state_.deviceWifiSetting.value() && joining && joining->ssid == mode.ssid) {
    line->addWidget(new widgets::ProgressSpinner(18));
  } else {
    line->addWidget(widgets::styledLabel(QStringLiteral("›"), {20, false, styles.mediumLabel}));
  }
  // The row is a plain QWidget without a clicked signal, so the dialog watches its mouse events.
  row->installEventFilter(this);
  return row;
}

// Acts on the release of the left button over a row. While a join runs, the release goes on to the
// base class and opens nothing.
bool WifiSettingDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    auto* row = qobject_cast<QWidget*>(watched);
    if (row && row->objectName() == QLatin1String("wifiRow") && !state_.deviceWifiSetting.value() &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      const QString ssid = row->property(kSsidProperty).toString();
      // The network is looked up in the list as it is now; the row carries just its name.
      for (const auto& mode : state_.deviceWifiList.value())
        if (QString::fromStdString(mode.ssid.value_or("")) == ssid) {
          // The coroutine takes `mode` by value, so a list rebuilt during the dialogs does not
          // change the network being joined.
          core::launch(_handleWifiSelected(this, mode, join_), "Wi-Fi join dialogs");
          break;
        }
      // The release counts as handled even when the list no longer holds that SSID.
      return true;
    }
  }
  return AnswerDialog::eventFilter(watched, event);
}

// Gives the first row whose stored SSID equals `ssid`, or null when there is none.
QWidget* WifiSettingDialog::rowOf(const QString& ssid) const {
  for (auto* row : listHolder_->findChildren<QWidget*>(QStringLiteral("wifiRow")))
    if (row->property(kSsidProperty).toString() == ssid) return row;
  return nullptr;
}

QCoro::Task<void> _showWifiSettingDialog(QWidget* context, AppDeviceSettingState& state, DeviceWifiLogic& wifi) {
  QWidget* host = widgets::dialogHostOf(context);
  if (!host) co_return;
  // The join runs after two more dialogs, by which time the logic may be gone; the pointer then
  // reads null and the join answers false.
  QPointer<DeviceWifiLogic> logic(&wifi);
  // Started without waiting, so the dialog opens at once and shows the loading state. Nothing is
  // missed if the state changes first, since the constructor draws whatever it finds.
  core::launch(wifi.refreshDeviceWifiData(true), "Wi-Fi list");
  auto* dialog = new WifiSettingDialog(host, state, wifi, [logic](WifiMode mode) -> QCoro::Task<bool> {
    if (!logic) co_return false;
    co_return co_await logic->setDeviceWifi(std::move(mode));
  });
  (void)co_await widgets::askDialog<bool>(dialog, context);
}

}  // namespace pages
