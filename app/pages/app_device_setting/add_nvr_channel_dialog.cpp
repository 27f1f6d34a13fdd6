#include "pages/app_device_setting/add_nvr_channel_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QScrollArea>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/coro.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_setting/device_setting_selection.h"
#include "pages/app_device_setting/nvr_channel_list_logic.h"
#include "pages/app_device_setting/nvr_channel_pictures.h"
#include "pages/app_device_setting/setting_cell_view.h"
#include "translations/tr.h"
#include "video_grid/marquee_widget.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/message_dialog/dialog_look.h"

namespace pages {

namespace {

using app_device_setting::TapArea;
namespace pictures = nvr_channel_pictures;

QLabel* pictureLabel(const QPixmap& picture) {
  auto* label = new QLabel;
  label->setPixmap(picture);
  label->setFixedSize(picture.size());
  label->setStyleSheet(QStringLiteral("background: transparent;"));
  return label;
}

QPushButton* pictureButton(const QPixmap& picture, const char* name) {
  auto* button = new QPushButton;
  button->setObjectName(QLatin1String(name));
  button->setIcon(QIcon(picture));
  button->setIconSize(picture.size());
  button->setFixedSize(picture.size() + QSize(6, 6));
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
  return button;
}

QPushButton* primaryButton(const QString& text, const QColor& primary, int radius) {
  auto* button = new QPushButton(text);
  button->setFixedHeight(44);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: %1px; background: %2; color: white;"
                                       " font-size: 16px; }")
                            .arg(radius)
                            .arg(primary.name()));
  return button;
}

// The dialog's column: at least a share of the window's height.
class TallContent final : public QWidget {
 public:
  explicit TallContent(int height) : height_(height) {}
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return std::max(QWidget::heightForWidth(width), height_); }
  QSize sizeHint() const override { return {QWidget::sizeHint().width(), std::max(QWidget::sizeHint().height(), height_)}; }

 private:
  int height_;
};

QString channelTitle(const model::DeviceModel& entry) {
  return QStringLiteral("%1-%2")
      .arg(app_device_setting::listedChannelNumber(entry) + 1, 2, 10, QLatin1Char('0'))
      .arg(QString::fromStdString(entry.name.value()));
}

}  // namespace

AddNvrChannelDialog::AddNvrChannelDialog(QWidget* host, NvrChannelListLogic& logic, Channels& channels,
                                         int64_t maxChannels)
    : AnswerDialog(host, Outside::closes), logic_(logic), channels_(channels) {
  setObjectName(QStringLiteral("addNvrChannelDialog"));
  const auto theme = widgets::currentTheme();
  const bool dark = theme.isDark();
  const widgets::DialogStyles styles = widgets::dialogStyles(theme);
  // Both conditions are taken once, as the dialog opens.
  const bool roomLeft = static_cast<int64_t>(channels.size()) < maxChannels;

  auto* content = new TallContent(host ? host->height() * 9 / 10 : 0);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 12, 12, 20);
  column->setSpacing(12);
  auto* closeRow = new QHBoxLayout;
  closeRow->addStretch(1);
  auto* close = pictureButton(pictures::closeMark(30, styles.bodyLarge.colour), "closeAddDialog");
  connect(close, &QPushButton::clicked, this, [this] { choose(false); });
  closeRow->addWidget(close);
  column->addLayout(closeRow);

  auto* inner = new QVBoxLayout;
  inner->setContentsMargins(0, 0, 12, 0);
  inner->setSpacing(12);
  inner->addWidget(pictureLabel(pictures::relayConnected(styles.primary, dark)), 0, Qt::AlignHCenter);
  auto* title = widgets::styledLabel(shell::trKey("基站连接成功"), {20, false, styles.bodyLarge.colour});
  title->setObjectName(QStringLiteral("addDialogTitle"));
  inner->addWidget(title);
  auto* waiting = new QHBoxLayout;
  waiting->addStretch(1);
  auto* waitingText = widgets::styledLabel(shell::trKey("摄像机连接中，请稍后"), {14, false, styles.mediumLabel});
  waitingText->setWordWrap(false);
  waiting->addWidget(waitingText);
  if (roomLeft) {
    auto* spinner = new QLabel;
    spinner->setObjectName(QStringLiteral("connectingAnimation"));
    spinner->setFixedSize(20, 20);
    auto* movie = new QMovie(widgets::assetResourcePath("icons/loadimage2.gif"), QByteArray(), spinner);
    movie->setScaledSize(QSize(20, 20));
    spinner->setMovie(movie);
    movie->start();
    waiting->addWidget(spinner);
  }
  waiting->addStretch(1);
  inner->addLayout(waiting);

  auto* panel = new QWidget;
  panel->setObjectName(QStringLiteral("cameraListPanel"));
  panel->setAttribute(Qt::WA_StyledBackground);
  panel->setStyleSheet(QStringLiteral("#cameraListPanel { border-radius: 8px; background: %1; }")
                           .arg(widgets::withOpacity(styles.bodyLarge.colour, 0.04).name(QColor::HexArgb)));
  rows_ = new QVBoxLayout(panel);
  rows_->setContentsMargins(12, 4, 12, 4);
  rows_->setSpacing(0);
  // The rows scroll in the room left, so "完成" stays in place however many cameras join.
  auto* holder = new QWidget;
  holder->setObjectName(QStringLiteral("cameraListHolder"));
  auto* holderColumn = new QVBoxLayout(holder);
  holderColumn->setContentsMargins(0, 0, 0, 0);
  holderColumn->addWidget(panel);
  holderColumn->addStretch(1);
  auto* listArea = new QScrollArea;
  listArea->setObjectName(QStringLiteral("cameraListArea"));
  listArea->setWidgetResizable(true);
  listArea->setFrameShape(QFrame::NoFrame);
  listArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  listArea->setStyleSheet(QStringLiteral("QScrollArea#cameraListArea, QWidget#cameraListHolder { background: transparent; }"));
  listArea->viewport()->setAutoFillBackground(false);
  listArea->setWidget(holder);
  inner->addWidget(listArea, 1);

  if (roomLeft) {
    auto* notFound = widgets::flatButton(shell::trKey("找不到设备?"), {14, false, styles.primary});
    notFound->setObjectName(QStringLiteral("notFoundLink"));
    connect(notFound, &QPushButton::clicked, this,
            [this] { core::launch(logic_.showNoFindDevice(this), "help for cameras not found"); });
    inner->addWidget(notFound, 0, Qt::AlignHCenter);
  }
  auto* done = primaryButton(shell::trKey("完成"), styles.primary, 6);
  done->setObjectName(QStringLiteral("doneButton"));
  connect(done, &QPushButton::clicked, this, [this] { choose(false); });
  inner->addWidget(done);
  column->addLayout(inner, 1);

  channels_.listen(this, [this](const auto&) { rebuildRows(); });
  rebuildRows();
  setContent(content, dark ? styles.card : QColor(Qt::white), 8);
}

int AddNvrChannelDialog::cardWidth(const QRect& area) const { return std::max(360, area.width() / 2); }

QStringList AddNvrChannelDialog::rowTitles() const {
  QStringList titles;
  for (const auto& entry : channels_.value())
    if (entry) titles << channelTitle(*entry);
  return titles;
}

void AddNvrChannelDialog::rebuildRows() {
  auto shown = shownChannels(channels_.value());
  if (built_ && shown == shown_) return;
  built_ = true;
  shown_ = std::move(shown);
  while (QLayoutItem* item = rows_->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->setParent(nullptr);  // gone from the tree now, deleted once its events are done
      widget->deleteLater();
    }
    delete item;
  }
  const auto& entries = channels_.value();
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i]) rows_->addWidget(cameraRow(entries[i], i + 1 == entries.size()));
}

QWidget* AddNvrChannelDialog::cameraRow(const std::shared_ptr<model::DeviceModel>& entry, bool last) {
  const auto theme = widgets::currentTheme();
  const widgets::DialogStyles styles = widgets::dialogStyles(theme);
  const bool offline = entry->onLineStatus.value() == model::DeviceOnLineState::offline;
  const int64_t number = app_device_setting::listedChannelNumber(*entry);
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("cameraRow%1").arg(number));
  auto* outer = new QVBoxLayout(row);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* line = new QHBoxLayout;
  line->setContentsMargins(0, 10, 0, 10);

  std::weak_ptr<model::DeviceModel> weak = entry;
  auto* left = new TapArea([this, weak, offline] {
    if (auto channel = weak.lock(); channel && !offline) logic_.rename(channel);
  });
  left->setObjectName(QStringLiteral("renameArea"));
  left->setCursor(offline ? Qt::ArrowCursor : Qt::PointingHandCursor);
  auto* texts = new QVBoxLayout(left);
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(4);
  auto* titleLine = new QHBoxLayout;
  titleLine->setSpacing(6);
  auto* title = widgets::styledLabel(channelTitle(*entry), {16, false, styles.bodyLarge.colour}, Qt::AlignLeft);
  title->setObjectName(QStringLiteral("channelTitle"));
  title->setWordWrap(false);
  auto* marquee = new video_grid::MarqueeWidget(title, {});
  const int widest = std::max(80, openingWidth() - 180);
  marquee->setMaximumWidth(widest);
  marquee->setMinimumWidth(std::min(title->sizeHint().width(), widest));
  marquee->setFixedHeight(title->sizeHint().height());
  entry->name.listen(title, [title, marquee, weak](const std::string&) {
    if (const auto channel = weak.lock()) title->setText(channelTitle(*channel));
    title->adjustSize();
    marquee->setMinimumWidth(std::min(title->sizeHint().width(), marquee->maximumWidth()));
  });
  titleLine->addWidget(marquee);
  auto* edit = widgets::styledLabel(QStringLiteral("\u270E"), {13, false, styles.mediumLabel});
  edit->setFixedSize(13, 16);
  titleLine->addWidget(edit);
  titleLine->addStretch(1);
  texts->addLayout(titleLine);
  auto* id = widgets::styledLabel(QString::fromStdString(app_device_setting::listedCameraId(*entry)),
                                  {14, false, styles.mediumLabel}, Qt::AlignLeft);
  id->setObjectName(QStringLiteral("cameraId"));
  texts->addWidget(id);
  line->addWidget(left, 1);

  auto* status = pictureLabel(offline ? pictures::warningMark(20) : pictures::succeedMark(20));
  status->setObjectName(offline ? QStringLiteral("offlineMark") : QStringLiteral("onlineMark"));
  line->addWidget(status);
  line->addSpacing(10);
  auto* remove = pictureButton(pictures::closeMark(20, styles.mediumLabel), "removeChannel");
  connect(remove, &QPushButton::clicked, this, [this, number] { logic_.remove(number); });
  line->addWidget(remove);
  outer->addLayout(line);
  if (!last) outer->addWidget(widgets::dividerLine(widgets::withOpacity(styles.divider, 0.5), Qt::Horizontal));
  return row;
}

NoFindDeviceSheet::NoFindDeviceSheet(QWidget* host) : AnswerDialog(host, Outside::closes, Placement::bottom) {
  setObjectName(QStringLiteral("noFindDeviceSheet"));
  const auto theme = widgets::currentTheme();
  const widgets::DialogStyles styles = widgets::dialogStyles(theme);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(12);
  column->addWidget(pictureLabel(pictures::distancePicture(250, styles.primary, theme.isDark())), 0, Qt::AlignHCenter);
  auto* labels = new QHBoxLayout;
  labels->addStretch(1);
  labels->addWidget(widgets::styledLabel(shell::trKey("基站"), {14, false, styles.mediumLabel}));
  labels->addSpacing(130);
  labels->addWidget(widgets::styledLabel(shell::trKey("摄像机"), {14, false, styles.mediumLabel}));
  labels->addStretch(1);
  column->addLayout(labels);
  column->addWidget(widgets::styledLabel(shell::trKey("请确保所有摄像机开机"), {16, true, styles.bodyLarge.colour}));
  column->addWidget(widgets::styledLabel(shell::trKey("请按照说明书指引，操作设备开机后，并进入配网状态"),
                                         {14, false, styles.mediumLabel}));
  auto* gotIt = primaryButton(shell::trKey("我知道了"), styles.primary, 22);
  gotIt->setObjectName(QStringLiteral("gotItButton"));
  connect(gotIt, &QPushButton::clicked, this, [this] { choose(true); });
  column->addWidget(gotIt);
  setContent(content, styles.card, 20);
}

int NoFindDeviceSheet::cardWidth(const QRect& area) const { return std::min(area.width(), 480); }

}  // namespace pages
