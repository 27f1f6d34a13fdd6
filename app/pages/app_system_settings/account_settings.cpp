#include "pages/app_system_settings/account_settings.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <filesystem>

#include "core/clock.h"
#include "core/coro.h"
#include "core/kv_store.h"
#include "logging/kq_log.h"
#include "model/interface/i_user_provider.h"
#include "pages/app_system_settings/avatar_rules.h"
#include "pages/app_system_settings/basic_settings.h"
#include "pages/app_system_settings/busy_scope.h"
#include "platform/user_manager.h"
#include "services/export_path/native_export_path_bridge.h"
#include "stores/accounts_manager.h"
#include "translations/tr.h"

namespace pages {

using Mark = core::LoadingIndicator::Mark;

AccountSettings::AccountSettings(std::shared_ptr<AppSystemSettingsState> state, SystemSettingsEnvironment& environment)
    : state_(std::move(state)), environment_(environment) {}

QCoro::Task<std::shared_ptr<model::UserModel>> AccountSettings::signedInUser() {
  model::IUserProvider* users = environment_.users();
  if (!users) co_return std::shared_ptr<model::UserModel>();
  co_return co_await users->getSignUser();
}

QCoro::Task<void> AccountSettings::onClickChangeHeadIcon() {
  auto self = core::guard(this);
  const std::shared_ptr<IAvatarDialogs> dialogs = environment_.avatarDialogs;
  const std::shared_ptr<model::UserModel> user = co_await signedInUser();
  CORE_GUARD_OR_RETURN(self);
  if (!user || user->signType != model::UserSignType::general) {
    environment_.toast(Mark::error, shell::trKey("登录异常"));
    co_return;
  }
  const std::optional<QString> picked = co_await dialogs->pickPicture();
  CORE_GUARD_OR_RETURN(self);
  if (!picked || picked->isEmpty()) co_return;
  if (!system_settings::isAcceptedAvatarFile(*picked)) {
    dialogs->snack(shell::trKey("提示"), shell::trKey("只支持JPG格式的图片"));
    co_return;
  }
  QFile file(*picked);
  if (!file.open(QIODevice::ReadOnly)) {
    KQLog::error("选择头像时发生错误: " + file.errorString().toStdString() + "\n");
    environment_.toast(Mark::error, shell::trKey("选择头像时发生错误"));
    co_return;
  }
  const QByteArray bytes = file.readAll();
  const QString extension = QStringLiteral(".") + QFileInfo(*picked).suffix();
  const AvatarCrop cropped = co_await dialogs->crop(bytes);
  CORE_GUARD_OR_RETURN(self);
  if (cropped.outcome == AvatarCrop::Outcome::failed) {
    environment_.toast(Mark::error, shell::trKey("裁剪图片时发生错误"));
  } else if (cropped.outcome == AvatarCrop::Outcome::cropped) {
    co_await processAndUploadCroppedImage(cropped.picture, extension);
  }
}

QCoro::Task<void> AccountSettings::processAndUploadCroppedImage(QByteArray picture, QString extension) {
  auto self = core::guard(this);
  const std::shared_ptr<AppSystemSettingsState> state = state_;
  const std::shared_ptr<IAvatarDialogs> dialogs = environment_.avatarDialogs;
  model::IUserProvider* users = environment_.users();
  // The per-user private folder, not the shared temporary one: another user must
  // neither read the picture nor put a file of a guessable name in its place.
  const auto folder = services::NativeExportPathBridge::perUserTempFolder();
  const std::optional<QByteArray> compressed = system_settings::compressAvatar(picture);
  if (!folder.ok() || !compressed || !users) {
    KQLog::error("处理裁剪图片出错: " + (folder.ok() ? std::string("the picture cannot be read") : folder.error->text()) + "\n");
    environment_.toast(Mark::error, shell::trKey("处理裁剪图片出错"));
    co_return;
  }
  const QString path = QString::fromStdString(*folder.value) + QStringLiteral("/avatar_") +
                       QString::number(core::Clock::instance().now().toMSecsSinceEpoch()) + extension;
  QSaveFile out(path);
  if (!out.open(QIODevice::WriteOnly) || out.write(*compressed) != compressed->size() || !out.commit()) {
    KQLog::error("处理裁剪图片出错: " + out.errorString().toStdString() + "\n");
    environment_.toast(Mark::error, shell::trKey("处理裁剪图片出错"));
    co_return;
  }
  if (system_settings::avatarTooLarge(compressed->size())) {
    dialogs->snack(shell::trKey("提示"), system_settings::avatarTooLargeText(compressed->size()));
    co_return;
  }
  const bool uploaded = co_await users->uploadHeadImage(path.toStdString());
  CORE_GUARD_OR_RETURN(self);
  if (!uploaded) {
    environment_.toast(Mark::error, shell::trKey("上传头像失败,尝试缩小尺寸后重试"));
    co_return;
  }
  if (const std::shared_ptr<model::UserModel> user = state->model.value()) {
    user->imageFile.set(path.toStdString());
    const auto record = platform::UserManager::getInstance().currentUser();
    user->imageUrl.set(record && record->avatar ? *record->avatar : std::string());
    state->model.refresh();
  }
  environment_.toast(Mark::success, shell::trKey("头像更新成功"));
}

QCoro::Task<void> AccountSettings::saveNickName() {
  const std::shared_ptr<AppSystemSettingsState> state = state_;
  const QString name = state->nickname.value().trimmed();
  model::IUserProvider* users = environment_.users();
  if (name.isEmpty() || !users || state->requesting.value()) co_return;
  auto self = core::guard(this);
  bool uploaded = false;
  {
    BusyScope busy(state->requesting);
    uploaded = co_await users->uploadNickName(name.toStdString());
  }
  CORE_GUARD_OR_RETURN(self);
  if (!uploaded) co_return;
  std::shared_ptr<model::UserModel> user = co_await signedInUser();
  CORE_GUARD_OR_RETURN(self);
  if (!user) co_return;
  user->name.set(name.toStdString());
  state->model.set(user);
  environment_.toast(Mark::none, shell::trKey("修改成功"));
  state->model.refresh();
}

QCoro::Task<void> AccountSettings::onClickDelPasswordHistory() {
  auto self = core::guard(this);
  const std::shared_ptr<AppSystemSettingsState> state = state_;
  const bool confirmed = co_await environment_.accountDialogs->confirmClearTraces();
  CORE_GUARD_OR_RETURN(self);
  if (!confirmed) co_return;
  environment_.showStatus(QString(), std::nullopt);
  const std::shared_ptr<model::UserModel> user = co_await signedInUser();
  CORE_GUARD_OR_RETURN(self);
  if (user) {
    // The remembered entry is kept under the lower-cased name; the keys carry the
    // account as written.
    if (!stores::AccountsManager::instance().delUser(stores::User(user->account, "", false)))
      KQLog::error("清除登录痕迹失败: the remembered accounts were not stored\n");
    if (core::KvStore* prefs = environment_.preferences()) {
      if (!prefs->remove(BasicSettings::kAutoLoginKeyPrefix + user->account) ||
          !prefs->remove(kManualLogoutKeyPrefix + user->account))
        KQLog::error("清除登录痕迹失败: the preferences refused the change\n");
    }
    state->isAutoLogin.set(std::nullopt);
  }
  environment_.dismissStatus();
}

QCoro::Task<bool> AccountSettings::onClickChangePassword() {
  auto self = core::guard(this);
  std::shared_ptr<model::UserModel> user = state_->model.value();
  if (!user) {
    user = co_await signedInUser();
    CORE_GUARD_OR_RETURN(self, false);
  }
  const bool useApp = user && (!QString::fromStdString(user->phone.value()).trimmed().isEmpty() ||
                               !QString::fromStdString(user->email.value()).trimmed().isEmpty());
  if (useApp) {
    environment_.toast(Mark::none, shell::trKey("暂不支持此客户端修改,请使用app操作"));
    co_return false;
  }
  // Held here: the settings may close while the dialog shows.
  const std::shared_ptr<IAccountDialogs> dialogs = environment_.accountDialogs;
  if (!dialogs) co_return false;
  auto shown = dialogs->openPasswordDialog();
  co_await std::move(shown);
  co_return true;
}

}  // namespace pages
