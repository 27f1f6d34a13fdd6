#include "widgets/page_share_dialogs/page_share_create_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "page_share/page_share_security.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/message_dialog/dialog_look.h"
#include "widgets/message_dialog/message_dialog.h"
#include "widgets/page_share_dialogs/page_share_dialog_parts.h"

namespace widgets {

namespace {

using page_share::PageShareCreateOptions;

constexpr int kCreateContentWidth = 480;

// The guide lines under "使用说明", each with its icon.
struct GuideLine {
  DialogGlyph glyph;
  const char* text;
};
constexpr GuideLine kGuideLines[] = {
    {DialogGlyph::globe, shell::trNoop("公开分享可被局域网接收端发现；关闭公开后只能通过分享码加入。")},
    {DialogGlyph::password, shell::trNoop("可选设置加入密码；创建后可在“分享管理”查看分享码和二维码。")},
    {DialogGlyph::shield, shell::trNoop("查看画面为必选权限；监听可预授权，对讲选项仅开放申请资格。")},
    {DialogGlyph::power, shell::trNoop("最小化到托盘会继续分享；手动停止、退出登录、退出程序或关闭来源扩展窗口会立即结束。")},
};

class PageShareCreateDialog final : public AnswerDialog<PageShareCreateOptions> {
 public:
  PageShareCreateDialog(QWidget* host, const QString& defaultTitle, std::optional<PageShareCreateOptions> initial)
      : AnswerDialog(host, Outside::closes), initial_(std::move(initial)) {
    const DialogPalette palette = dialogPalette();
    const bool editing = initial_.has_value();
    auto* content = new QWidget;
    content->setFixedWidth(kCreateContentWidth + 2 * kDialogPadding);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kDialogPadding, kDialogPadding, kDialogPadding, kDialogPadding);
    column->setSpacing(10);
    column->addWidget(dialogTitleRow(DialogGlyph::screenShare,
                                     editing ? shell::trKey("编辑分享配置") : shell::trKey("分享当前页"), palette));
    column->addWidget(_buildCreateShareGuide(palette));

    title_ = new QLineEdit(editing ? QString::fromStdString(initial_->title) : defaultTitle);
    title_->setObjectName(QStringLiteral("titleField"));
    title_->setMaxLength(static_cast<int>(page_share::kPageShareTitleMaxLength));
    column->addWidget(labelledField(shell::trKey("分享名称"), title_, palette));
    titleError_ = errorLabel(QStringLiteral("titleError"), palette);
    column->addWidget(titleError_);

    public_ = dialogSwitch(column, DialogGlyph::globe, shell::trKey("公开分享"), QStringLiteral("publicSwitch"), palette);
    requiresPassword_ =
        dialogSwitch(column, DialogGlyph::password, shell::trKey("加入时需要密码"), QStringLiteral("passwordSwitch"), palette);

    passwordArea_ = new QWidget;
    auto* passwordColumn = new QVBoxLayout(passwordArea_);
    passwordColumn->setContentsMargins(0, 0, 0, 0);
    passwordColumn->setSpacing(4);
    password_ = new QLineEdit;
    password_->setObjectName(QStringLiteral("passwordField"));
    password_->setMaxLength(static_cast<int>(page_share::kPageSharePasswordMaxLength));
    eye_ = new QToolButton;
    eye_->setObjectName(QStringLiteral("passwordEye"));
    eye_->setCursor(Qt::PointingHandCursor);
    eye_->setAutoRaise(true);
    connect(eye_, &QToolButton::clicked, this, [this] { setObscured(!obscured_); });
    passwordColumn->addWidget(labelledField(shell::trKey("分享密码"), password_, palette, eye_));
    if (editing && initial_->requiresPassword) {
      auto* hint = styledLabel(shell::trKey("留空将保留原密码"), {12, false, palette.secondaryText},
                               Qt::AlignLeft | Qt::AlignVCenter);
      hint->setObjectName(QStringLiteral("passwordHint"));
      passwordColumn->addWidget(hint);
    }
    passwordError_ = errorLabel(QStringLiteral("passwordError"), palette);
    passwordColumn->addWidget(passwordError_);
    column->addWidget(passwordArea_);
    setObscured(true);

    column->addWidget(dividerLine(palette.divider, Qt::Horizontal));
    column->addWidget(styledLabel(shell::trKey("接收端权限"), {14, true, palette.text}, Qt::AlignLeft | Qt::AlignVCenter));
    auto* viewVideo = new QCheckBox(shell::trKey("查看画面"));
    viewVideo->setObjectName(QStringLiteral("viewVideo"));
    viewVideo->setIcon(glyphIcon(DialogGlyph::camera, palette.secondaryText));
    viewVideo->setChecked(true);
    viewVideo->setEnabled(false);
    column->addWidget(viewVideo);
    listen_ = dialogSwitch(column, DialogGlyph::ear, shell::trKey("监听设备声音"), QStringLiteral("listenSwitch"), palette);
    talk_ = dialogSwitch(column, DialogGlyph::microphone, shell::trKey("允许申请对讲"), QStringLiteral("talkSwitch"), palette);
    column->addWidget(dividerLine(palette.divider, Qt::Horizontal));
    persistent_ = dialogSwitch(column, DialogGlyph::shield, shell::trKey("允许长期认证"), QStringLiteral("persistentSwitch"),
                               palette, shell::trKey("接收端可在首次成功认证后设置自动连接"));

    if (editing) {
      public_->setChecked(initial_->isPublic);
      requiresPassword_->setChecked(initial_->requiresPassword);
      listen_->setChecked(initial_->permissions.listenDeviceAudio);
      talk_->setChecked(initial_->permissions.requestTalkToDevice);
      persistent_->setChecked(initial_->allowPersistentAuthorization);
    }
    passwordArea_->setVisible(requiresPassword_->isChecked());
    connect(requiresPassword_, &QCheckBox::toggled, this, [this](bool on) {
      if (!on) password_->clear();
      passwordError_->hide();
      passwordArea_->setVisible(on);
    });

    auto* cancel = new QPushButton(shell::trKey("取消"));
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    auto* confirm = filledButton(DialogGlyph::screenShare, editing ? shell::trKey("保存配置") : shell::trKey("创建分享"),
                                 QStringLiteral("confirm"), palette);
    connect(confirm, &QPushButton::clicked, this, [this] { confirm_(); });
    column->addLayout(actionRow({cancel, confirm}));
    setContent(content, palette.card, 16);
  }

 protected:
  int cardWidth(const QRect&) const override { return kCreateContentWidth + 2 * kDialogPadding; }
  void showEvent(QShowEvent* event) override {
    AnswerDialog::showEvent(event);
    title_->setFocus(Qt::OtherFocusReason);
  }

 private:
  QWidget* _buildCreateShareGuide(const DialogPalette& palette) {
    QVBoxLayout* column = nullptr;
    QWidget* box = makeGuidePanel(palette, &column);
    column->addWidget(styledLabel(shell::trKey("功能说明"), {13, true, palette.text}, Qt::AlignLeft));
    column->addWidget(styledLabel(
        shell::trKey("创建后会固定分享当前布局的当前页，不随发送端切页改变；同一布局页同时只能存在一个活动分享。"),
        {12, false, palette.secondaryText}, Qt::AlignLeft));
    column->addWidget(styledLabel(shell::trKey("使用说明"), {13, true, palette.text}, Qt::AlignLeft));
    for (const GuideLine& line : kGuideLines) {
      column->addWidget(guideLine(line.glyph, shell::trKey(line.text), palette));
    }
    return box;
  }

  void setObscured(bool obscured) {
    obscured_ = obscured;
    password_->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    eye_->setToolTip(obscured ? shell::trKey("显示密码") : shell::trKey("隐藏密码"));
    eye_->setIcon(glyphIcon(obscured ? DialogGlyph::eye : DialogGlyph::eyeOff, dialogPalette().secondaryText));
    eye_->setProperty("obscured", obscured);
  }

  // The checks run here only, never while typing.
  void confirm_() {
    const QString title = title_->text().trimmed();
    const bool titleValid = !title.isEmpty();
    showError(titleError_, titleValid ? QString() : shell::trKey("请输入分享名称"));
    bool passwordValid = true;
    if (requiresPassword_->isChecked()) {
      const bool keepsOld = initial_ && initial_->requiresPassword && password_->text().isEmpty();
      passwordValid = keepsOld || page_share::isValidPageSharePassword(password_->text().toStdString());
      showError(passwordError_, passwordValid ? QString() : shell::trKey("密码长度需为 6 到 64 个字符"));
    }
    if (!titleValid || !passwordValid) return;
    PageShareCreateOptions options;
    options.title = title.toStdString();
    options.isPublic = public_->isChecked();
    options.requiresPassword = requiresPassword_->isChecked();
    options.permissions.viewVideo = true;
    options.permissions.listenDeviceAudio = listen_->isChecked();
    options.permissions.requestTalkToDevice = talk_->isChecked();
    options.allowPersistentAuthorization = persistent_->isChecked();
    if (options.requiresPassword && !password_->text().isEmpty()) options.password = password_->text().toStdString();
    choose(std::move(options));
  }

  static void showError(QLabel* label, const QString& message) {
    label->setText(message);
    label->setVisible(!message.isEmpty());
  }

  std::optional<PageShareCreateOptions> initial_;
  QLineEdit* title_ = nullptr;
  QLabel* titleError_ = nullptr;
  QCheckBox* public_ = nullptr;
  QCheckBox* requiresPassword_ = nullptr;
  QWidget* passwordArea_ = nullptr;
  QLineEdit* password_ = nullptr;
  QToolButton* eye_ = nullptr;
  QLabel* passwordError_ = nullptr;
  QCheckBox* listen_ = nullptr;
  QCheckBox* talk_ = nullptr;
  QCheckBox* persistent_ = nullptr;
  bool obscured_ = true;
};

}  // namespace

QCoro::Task<std::optional<PageShareCreateOptions>> showPageShareCreateDialog(
    QWidget* context, QString defaultTitle, std::optional<PageShareCreateOptions> initialOptions) {
  QWidget* host = dialogHostOf(context);
  if (!host) co_return std::nullopt;
  auto* dialog = new PageShareCreateDialog(host, defaultTitle, std::move(initialOptions));
  auto asking = askDialog(dialog, context);
  co_return co_await std::move(asking);
}

}  // namespace widgets
