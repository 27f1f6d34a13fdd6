#include "pages/app_device_monitor/human_follow_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "core/coro.h"
#include "core/dialogs.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_monitor/monitor_dialog_parts.h"
#include "pages/app_device_monitor/human_follow_logic.h"
#include "pages/chrome/theme_access.h"
#include "translations/tr.h"
#include "widgets/device_list/views/loading_animations.h"
#include "widgets/message_dialog/message_dialog.h"

namespace pages {
namespace human_follow_dialogs {
namespace {

constexpr int kSideMargin = 20;

// The dialog: a card over the window's barrier; a click outside it closes it too.
class FollowDialog final : public widgets::MessageDialog {
 public:
  FollowDialog(QWidget* host, int width) : MessageDialog(host, Outside::closes), width_(width) {
    setObjectName(QStringLiteral("followDialog"));
  }
  void put(QWidget* content) { setContent(content, colourOf(currentTheme().dialogBackground), 12); }

 protected:
  int cardWidth(const QRect&) const override { return width_; }

 private:
  int width_;
};

// The card's content keeps the size it is given: the card takes it as it stands.
class CardContent final : public QWidget {
 public:
  QSize sizeHint() const override { return maximumSize().boundedTo(QSize(4096, 4096)); }
  bool hasHeightForWidth() const override { return false; }
  int heightForWidth(int) const override { return -1; }
};

// The card's content under its name: the header (the camera's name, the close button) and
// a divider; `column` takes the rest.
QWidget* followContent(FollowDialog* dialog, const QString& name, model::DeviceModel& device, QVBoxLayout** column) {
  auto* content = new CardContent;
  content->setObjectName(name);
  *column = new QVBoxLayout(content);
  (*column)->setContentsMargins(0, 8, 0, 0);
  (*column)->setSpacing(0);
  QHBoxLayout* header =
      dialogHeader(dialog, QString::fromStdString(device.name.value()), QStringLiteral("dialogDeviceName"));
  header->setContentsMargins(20, 0, 8, 8);
  (*column)->addLayout(header);
  (*column)->addWidget(dialogDivider());
  return content;
}

QLabel* text(const QString& name, const QString& shown, const char* style) {
  auto* label = new QLabel(shown);
  label->setObjectName(name);
  label->setWordWrap(true);
  label->setStyleSheet(QString::fromLatin1(style));
  return label;
}

// The line with the title and the switch, or the spinner while this function's change is
// out; the switch is disabled while the other function of the shared command is changing.
QWidget* switchLine(HumanFollowLogic& logic, model::DeviceModel& device, FollowKind kind, QWidget* owner) {
  const FollowFunction& function = followFunction(kind);
  auto* line = new QWidget;
  line->setObjectName(QStringLiteral("followSwitchLine"));
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(20, 8, 20, 8);
  row->addWidget(text(QStringLiteral("followSwitchTitle"), shell::trKey(function.title), "font-size: 13pt;"), 1);
  auto* toggle = new QCheckBox;
  toggle->setObjectName(QStringLiteral("followSwitch"));
  auto* spinner = new widgets::ProgressSpinner(24);
  spinner->setObjectName(QStringLiteral("followBusy"));
  spinner->setFixedSize(24, 24);
  row->addWidget(toggle);
  row->addWidget(spinner);
  core::Rx<std::optional<int64_t>>& state = device.*function.state;
  const auto refresh = [&logic, &state, kind, toggle, spinner] {
    const bool busy = logic.loading(kind).value();
    spinner->setVisible(busy);
    toggle->setVisible(!busy);
    toggle->setEnabled(logic.switchAllowed(kind));
    const QSignalBlocker quiet(toggle);
    toggle->setChecked(state.value() == 1);
  };
  refresh();
  for (FollowKind each : {FollowKind::framing, FollowKind::tracking, FollowKind::zoom})
    logic.loading(each).listen(owner, [refresh](bool) { refresh(); });
  state.listen(owner, [refresh](const auto&) { refresh(); });
  QObject::connect(toggle, &QCheckBox::toggled, line, [&logic, kind](bool on) {
    core::launch(logic.setSwitch(kind, on), "human follow switch");
  });
  return line;
}

// The picture fitted whole into its box, on the box's colour.
class FittedPicture final : public QLabel {
 public:
  FittedPicture(const QString& path, QSize box) : box_(box) {
    setObjectName(QStringLiteral("followPicture"));
    setAlignment(Qt::AlignCenter);
    setFixedSize(box);
    show(path);
  }
  void show(const QString& path) {
    setProperty("picture", path);
    const QPixmap picture(QStringLiteral(":/") + path);
    if (picture.isNull()) {
      clear();  // the tinted box alone
      return;
    }
    setPixmap(picture.scaled(box_, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  }

 private:
  QSize box_;
};

QDialog* framingDialog(HumanFollowLogic& logic, model::DeviceModel& device, FollowKind kind, QWidget* host) {
  const QSize window = host->size();
  const FollowFunction& function = followFunction(kind);
  const int width = std::min(window.width() / 2, window.width() - 2 * kSideMargin);
  const int pictureHeight = width * 9 / 16;
  QVBoxLayout* column = nullptr;
  auto* dialog = new FollowDialog(host, width);
  QWidget* content = followContent(dialog,
                                   kind == FollowKind::framing ? QStringLiteral("humanFramDialog")
                                                               : QStringLiteral("humanTrackDialog"),
                                   device, &column);
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("followBody"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget;
  auto* rows = new QVBoxLayout(body);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  auto* picture = new FittedPicture(logic.pictureFor(kind), QSize(width, pictureHeight));
  picture->setStyleSheet(QStringLiteral("background: %1;").arg(colourOf(currentTheme().primary).name()));
  rows->addWidget(picture);
  rows->addSpacing(20);
  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(20, 0, 20, 0);
  texts->setSpacing(0);
  texts->addWidget(text(QStringLiteral("followTitle"), shell::trKey(function.title), "font-size: 15pt; font-weight: bold;"));
  texts->addSpacing(15);
  texts->addWidget(text(QStringLiteral("followDescription"), shell::trKey(function.description), "font-size: 12pt;"));
  texts->addSpacing(15);
  // Devices whose id starts with "OR" show no second line.
  const bool plain = device.id.rfind("OR", 0) == 0;
  texts->addWidget(text(QStringLiteral("followSecond"), plain ? QString() : shell::trKey(function.second),
                        "color: #9E9E9E; font-size: 11pt;"));
  rows->addLayout(texts);
  rows->addSpacing(20);
  rows->addWidget(dialogDivider());
  rows->addWidget(switchLine(logic, device, kind, dialog));
  rows->addSpacing(10);
  scroll->setWidget(body);
  column->addWidget(scroll, 1);
  // The picture follows the stored language once it has been read.
  logic.LanguageCode.listen(dialog, [&logic, picture, kind](const auto&) { picture->show(logic.pictureFor(kind)); });
  content->setFixedWidth(width);
  // As tall as the header and the body at this width, at most 80 % of the window.
  const int header = column->itemAt(0)->sizeHint().height() + column->contentsMargins().top() + 1;
  rows->activate();
  const int bodyHeight = std::max(rows->totalHeightForWidth(width), rows->totalSizeHint().height());
  constexpr int kSlack = 16;  // the wrapped lines may take a little more than their hint
  content->setFixedHeight(std::min(header + bodyHeight + kSlack, window.height() * 8 / 10));
  dialog->put(content);
  return dialog;
}

QDialog* zoomDialog(HumanFollowLogic& logic, model::DeviceModel& device, QWidget* host) {
  const QSize window = host->size();
  const FollowFunction& function = followFunction(FollowKind::zoom);
  const int width = std::min({window.width() * 7 / 10, 500, window.width() - 2 * kSideMargin});
  const int height = std::min(window.height() * 75 / 100, 550);
  QVBoxLayout* column = nullptr;
  auto* dialog = new FollowDialog(host, width);
  QWidget* content = followContent(dialog, QStringLiteral("zoomTrackDialog"), device, &column);
  content->setFixedSize(width, height);
  auto* animationArea = new QWidget;
  auto* animationBox = new QVBoxLayout(animationArea);
  animationBox->setContentsMargins(20, 12, 20, 12);
  auto* animation = new QLabel;
  animation->setObjectName(QStringLiteral("followPicture"));
  animation->setProperty("picture", QString::fromLatin1(function.picture));
  animation->setAlignment(Qt::AlignCenter);
  QColor tint = colourOf(currentTheme().dividerColor);
  tint.setAlphaF(0.3);
  animation->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;").arg(tint.name(QColor::HexArgb)));
  auto* movie = new QMovie(QStringLiteral(":/") + QString::fromLatin1(function.picture), QByteArray(), animation);
  if (movie->isValid()) {
    // Fitted whole into the box, its proportions kept.
    movie->jumpToFrame(0);
    const QSize frame = movie->currentImage().size();
    const int pictureHeight = height * 7 / 10 - 24 - 48;
    if (!frame.isEmpty()) movie->setScaledSize(frame.scaled(width - 40, pictureHeight, Qt::KeepAspectRatio));
    animation->setMovie(movie);
    movie->start();
  }
  animationBox->addWidget(animation);
  column->addWidget(animationArea, 7);
  auto* textArea = new QWidget;
  auto* texts = new QVBoxLayout(textArea);
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(0);
  auto* words = new QVBoxLayout;
  words->setContentsMargins(20, 0, 20, 0);
  words->addWidget(text(QStringLiteral("followTitle"), shell::trKey(function.title), "font-size: 15pt; font-weight: bold;"));
  words->addSpacing(8);
  words->addWidget(text(QStringLiteral("followDescription"), shell::trKey(function.description), "font-size: 12pt;"));
  texts->addLayout(words);
  texts->addStretch(1);
  texts->addWidget(dialogDivider());
  texts->addWidget(switchLine(logic, device, FollowKind::zoom, dialog));
  texts->addSpacing(10);
  column->addWidget(textArea, 3);
  dialog->put(content);
  return dialog;
}

QCoro::Task<void> openFollowDialog(HumanFollowLogic& logic, std::shared_ptr<model::DeviceModel> device, FollowKind kind,
                                   QWidget* context) {
  QWidget* host = context ? context->window() : QApplication::activeWindow();
  if (!device || !host) co_return;
  // The framing and tracking pictures follow the stored language (zoom reads none).
  if (kind != FollowKind::zoom) logic.getappLanguageCode();
  QDialog* dialog = buildFollowDialog(logic, device, kind, host);
  (void)co_await core::execDialog(dialog, widgets::navigatorOf(context));
}

}  // namespace
}  // namespace human_follow_dialogs

using namespace human_follow_dialogs;

QDialog* buildFollowDialog(HumanFollowLogic& logic, const std::shared_ptr<model::DeviceModel>& device, FollowKind kind,
                           QWidget* host) {
  return kind == FollowKind::zoom ? zoomDialog(logic, *device, host) : framingDialog(logic, *device, kind, host);
}

QCoro::Task<void> showAiFramDialog(HumanFollowLogic& logic, std::shared_ptr<model::DeviceModel> device, QWidget* context) {
  co_await openFollowDialog(logic, std::move(device), FollowKind::framing, context);
}

QCoro::Task<void> showAiTrackingDialog(HumanFollowLogic& logic, std::shared_ptr<model::DeviceModel> device, QWidget* context) {
  co_await openFollowDialog(logic, std::move(device), FollowKind::tracking, context);
}

QCoro::Task<void> showZoomTrackDialog(HumanFollowLogic& logic, std::shared_ptr<model::DeviceModel> device, QWidget* context) {
  co_await openFollowDialog(logic, std::move(device), FollowKind::zoom, context);
}

}  // namespace pages
