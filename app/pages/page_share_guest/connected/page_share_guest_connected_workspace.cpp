/*
 * Builds the joined share's column and switches it between the normal layout and full screen. The
 * surface's button signal, outside callers and the end of the connection meet in
 * setVideoFullScreen, which checks the request, stores the value, has applyFullScreen rearrange
 * the widgets and then emits the change. VideoBox does the geometry of the picture area in both
 * modes. The header is rebuilt from the active connection, once at construction and again on each
 * change of it.
 */
#include "pages/page_share_guest/connected/page_share_guest_connected_workspace.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "pages/page_share_guest/connected/page_share_guest_diagnostics_panel.h"
#include "pages/page_share_guest/connected/page_share_guest_video_surface.h"
#include "pages/page_share_guest/connected/page_share_guest_volume_row.h"
#include "pages/page_share_guest/page_share_guest_page_context.h"
#include "services/page_share_guest/page_share_guest_media_service.h"
#include "services/page_share_guest/page_share_guest_service.h"
#include "translations/tr.h"
#include "widgets/page_share_dialogs/page_share_dialog_parts.h"

namespace pages {
namespace {

using shell::trKey;

constexpr int kWorkspaceMargin = 16;

// Holds the video surface in its centred 16:9 box, or over all of itself in full screen.
class VideoBox final : public QWidget {
 public:
  // The box takes the child as its own and places it by hand, without a layout, so both a resize
  // and a change of fill must end in place.
  VideoBox(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
    child_->setParent(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setObjectName(QStringLiteral("videoBox"));
  }
  void setFill(bool fill) {
    fill_ = fill;
    place();
  }
  QSize sizeHint() const override { return {640, 360}; }
  QSize minimumSizeHint() const override { return {160, 90}; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    place();
  }

 private:
  // In normal mode the largest 16:9 box that fits is centred: a 1120 x 700 area gives the child
  // 1120 x 630, 35 pixels from the top.
  void place() {
    if (fill_) {
      child_->setGeometry(rect());
      return;
    }
    QSize box(16, 9);
    box.scale(size(), Qt::KeepAspectRatio);
    QRect r(QPoint(), box);
    r.moveCenter(rect().center());
    child_->setGeometry(r);
  }

  QWidget* child_;
  bool fill_ = false;
};

}  // namespace

PageShareGuestConnectedWorkspace::PageShareGuestConnectedWorkspace(services::PageShareGuestService& service,
                                                                   services::PageShareGuestMediaService& media,
                                                                   PageShareGuestPageContext& page, QWidget* parent)
    : QWidget(parent), service_(service), media_(media), page_(page) {
  setObjectName(QStringLiteral("connectedWorkspace"));
  const widgets::DialogPalette palette = widgets::dialogPalette();

  outer_ = new QVBoxLayout(this);
  outer_->setContentsMargins(kWorkspaceMargin, kWorkspaceMargin, kWorkspaceMargin, kWorkspaceMargin);
  auto* centring = new QHBoxLayout;
  centring->setContentsMargins(0, 0, 0, 0);
  outer_->addLayout(centring, 1);
  column_ = new QWidget;
  column_->setMaximumWidth(kConnectedWorkspaceMaxWidth);
  centring->addWidget(column_, 1);
  auto* column = new QVBoxLayout(column_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  header_ = new QWidget;
  header_->setObjectName(QStringLiteral("connectedHeader"));
  auto* headerColumn = new QVBoxLayout(header_);
  headerColumn->setContentsMargins(0, 0, 0, 0);
  headerColumn->setSpacing(4);
  auto* headerLine = new QHBoxLayout;
  headerLine->setSpacing(8);
  headerLine->addWidget(widgets::glyphLabel(widgets::DialogGlyph::lock, palette.primary, 20));
  // An empty label that holds the place in the line, with its stretch, until refreshHeader swaps
  // in the first real one below.
  headerText_ = widgets::elidedLabel(QString(), 16, true, palette.text, QStringLiteral("connectedTitle"));
  headerLine->addWidget(headerText_, 1);
  headerColumn->addLayout(headerLine);
  hint_ = new QLabel(trKey("将鼠标移到画面上可操作设备音频"));
  hint_->setObjectName(QStringLiteral("connectedAudioHint"));
  hint_->setTextFormat(Qt::PlainText);
  QFont small = hint_->font();
  small.setPixelSize(12);
  hint_->setFont(small);
  QPalette muted = hint_->palette();
  muted.setColor(QPalette::WindowText, palette.secondaryText);
  hint_->setPalette(muted);
  headerColumn->addWidget(hint_);
  column->addWidget(header_);

  surface_ = new PageShareGuestVideoSurface(service_, media_);
  videoBox_ = new VideoBox(surface_, nullptr);
  column->addWidget(videoBox_, 1);
  // The row shows itself while listening; its slot keeps it out of full screen.
  volumeSlot_ = new QWidget;
  auto* slot = new QVBoxLayout(volumeSlot_);
  slot->setContentsMargins(0, 0, 0, 0);
  volumeRow_ = new PageShareGuestVolumeRow(service_, media_);
  slot->addWidget(volumeRow_);
  column->addWidget(volumeSlot_);
  diagnostics_ = new PageShareGuestDiagnosticsPanel(media_);
  column->addWidget(diagnostics_);

  connect(surface_, &PageShareGuestVideoSurface::fullScreenToggled, this,
          [this] { setVideoFullScreen(!videoFullScreen_); });
  // Without a connection there is nothing to fill the screen with, so its end also asks to leave
  // full screen.
  service_.state().activeConnection.listen(this, [this](const auto& connection) {
    refreshHeader();
    if (!connection) setVideoFullScreen(false);
  });
  refreshHeader();
}

PageShareGuestConnectedWorkspace::~PageShareGuestConnectedWorkspace() = default;

// Entering needs connected media, but leaving does not, so a dropped video can't trap the user in
// full screen. An unchanged value returns early, which keeps the signal to real changes and stops
// repeated calls from laying out again. The layout is applied before the signal, so listeners find
// the widgets already switched.
void PageShareGuestConnectedWorkspace::setVideoFullScreen(bool on) {
  if (on && media_.state() != services::PageShareGuestMediaState::connected) return;
  if (!page_.isShown() || videoFullScreen_ == on) return;
  videoFullScreen_ = on;
  applyFullScreen();
  emit videoFullScreenChanged(on);
}

void PageShareGuestConnectedWorkspace::applyFullScreen() {
  const bool full = videoFullScreen_;
  header_->setVisible(!full);
  diagnostics_->setVisible(!full);
  volumeSlot_->setVisible(!full);
  const int margin = full ? 0 : kWorkspaceMargin;
  outer_->setContentsMargins(margin, margin, margin, margin);
  // The width cap has to go as well as the margins, or the video would stop at 1120 pixels on a
  // wider screen.
  column_->setMaximumWidth(full ? QWIDGETSIZE_MAX : kConnectedWorkspaceMaxWidth);
  // The member is a plain QWidget because VideoBox is local to this source file; the cast holds
  // since the constructor puts nothing else there.
  static_cast<VideoBox*>(videoBox_)->setFill(full);
  surface_->setFullScreen(full);
}

// The title grows by what is known: a share titled "Demo" from "Ann" reads "已连接 · Demo · Ann",
// without a sender name the last part is left out, and without a connection the first word stands
// alone.
void PageShareGuestConnectedWorkspace::refreshHeader() {
  const auto& connection = service_.state().activeConnection();
  QString text = trKey("已连接");
  bool audio = false;
  if (connection) {
    text += QStringLiteral(" · ") + QString::fromStdString(connection->title);
    if (connection->senderDisplayName) text += QStringLiteral(" · ") + QString::fromStdString(*connection->senderDisplayName);
    // Either permission is enough for the audio hint, since listening and talking are both done
    // over the picture.
    audio = connection->permissions.listenDeviceAudio || connection->permissions.requestTalkToDevice;
  }
  // The elided label keeps the text it was made with: a new one for a new text.
  auto* replacement = widgets::elidedLabel(text, 16, true, widgets::dialogPalette().text, QStringLiteral("connectedTitle"));
  replacement->setToolTip(text);
  // The title line must stay the first item of the header's layout, as it is found by position.
  // replaceWidget hands back the old layout item, which the caller owns; deleting that item leaves
  // the label itself alive, hence the separate delete after it.
  if (auto* line = header_->layout()->itemAt(0)->layout()) {
    delete line->replaceWidget(headerText_, replacement);
  }
  delete headerText_;
  headerText_ = replacement;
  hint_->setVisible(audio);
}

}  // namespace pages
