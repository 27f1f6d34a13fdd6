#include "page_share/page_share_setup_desk.h"

#include "core/clock.h"
#include "logging/kq_log.h"
#include "page_share/page_scene_lease_service.h"
#include "page_share/page_share_audio_desk.h"
#include "page_share/page_share_invite_code.h"
#include "page_share/page_share_join_desk.h"
#include "page_share/page_share_security.h"
#include "page_share/page_share_text.h"

namespace page_share {

namespace {

using SessionResult = PageShareResult<PageShareSession>;

const char* yesNo(bool value) { return value ? "true" : "false"; }

}  // namespace

QCoro::Task<SessionResult> PageShareSetupDesk::create(PageShareCreateRequest request) {
  if (const PageShareCheck source = request.source.validate(); !source.ok()) co_return SessionResult::failureOf(source);
  if (const PageShareCheck quality = request.quality.validate(); !quality.ok()) {
    co_return SessionResult::failureOf(quality);
  }
  const bool enabled = needs_.sharingEnabled && needs_.sharingEnabled();
  if (!enabled) co_return SessionResult::failure(PageShareError::state("page sharing is not enabled for this brand"));
  if (needs_.alreadyShared(request.source)) co_return SessionResult::failure(PageShareError::pageAlreadyShared());
  const std::string title = trimWhiteSpace(request.title);
  if (title.empty()) {
    co_return SessionResult::failure(PageShareError::argument("page share title is empty", "title", request.title));
  }
  std::optional<PageSharePasswordCredential> credential;
  if (request.requiresPassword) {
    if (!request.password) co_return SessionResult::failure(PageShareError::argument("Must not be null", "password"));
    auto deriving = PageSharePasswordCredential::create(*request.password);
    PageShareResult<PageSharePasswordCredential> derived = co_await std::move(deriving);
    if (!derived.ok()) co_return SessionResult::failureOf(derived);
    credential = *derived.value;
  }
  const PageShareResult<std::string> sessionId = _createSecureToken(kSessionIdBytes);
  if (!sessionId.ok()) co_return SessionResult::failureOf(sessionId);
  PageShareSession session;
  session.sessionId = *sessionId.value;
  session.title = title;
  session.source = request.source;
  session.isPublic = request.isPublic;
  session.requiresPassword = request.requiresPassword;
  session.permissions = request.permissions;
  session.allowPersistentAuthorization = request.allowPersistentAuthorization;
  session.quality = request.quality;
  session.createdAt = core::Clock::instance().preciseNow();
  session.status = PageShareSessionStatus::preparing;
  book_.sessions.add(session);
  if (book_.scheduleHistoryWrite) book_.scheduleHistoryWrite();
  auto starting = start(session, credential, {}, false);
  SessionResult started = co_await std::move(starting);
  co_return started;
}

QCoro::Task<SessionResult> PageShareSetupDesk::start(PageShareSession session,
                                                     std::optional<PageSharePasswordCredential> credential,
                                                     std::map<std::string, std::string> tokens, bool restoring) {
  const std::string id = session.sessionId;
  const PageShareSource& source = session.source;
  auto acquiring =
      needs_.leases->acquire(PageSceneConsumerType::pageShare,
                             PageSceneKey{0, source.layoutType, source.basePosition, source.capacity, source.page});
  PageShareResult<PageSceneLease> lease = co_await std::move(acquiring);
  std::optional<PageShareError> failure;
  if (!lease.ok()) failure = *lease.error;
  PageShareResult<std::string> secret = PageShareResult<std::string>::failure(PageShareError::state(""));
  PageShareResult<std::string> code = secret;
  if (!failure) {
    secret = _createSecureToken(kInviteSecretBytes);
    if (secret.ok()) code = buildInviteCode(*secret.value, session.requiresPassword, id);
    if (!secret.ok())
      failure = *secret.error;
    else if (!code.ok())
      failure = *code.error;
  }
  if (failure) {
    book_.runtimes.erase(id);
    // A share that fails to restore keeps its configuration for another try.
    if (!restoring) book_.restartConfigs.erase(id);
    if (lease.ok()) {
      auto releasing = lease.value->release();
      co_await std::move(releasing);
    }
    PageShareSession::Changes changes;
    changes.status = restoring ? PageShareSessionStatus::stopped : PageShareSessionStatus::failed;
    changes.sceneTextureId = -1;
    changes.stopReason = PageShareStopReason::sourceUnavailable;
    changes.errorMessage = failure->message;
    (void)book_.change(id, changes);
    KQLog::error(std::string(restoring ? "恢复分页分享失败 session=" : "创建分页分享场景失败 session=") + id + ": " +
                 failure->describe());
    co_return SessionResult::failure(*failure);
  }
  PageShareRuntime runtime;
  runtime.inviteSecret = *secret.value;
  runtime.inviteCode = *code.value;
  runtime.sceneLease = *lease.value;
  runtime.passwordCredential = credential;
  runtime.persistentAccessTokens = std::move(tokens);
  book_.runtimes[id] = std::move(runtime);
  if (!restoring) book_.restartConfigs[id] = PageShareRestartConfig{credential, {}};
  PageShareSession::Changes changes;
  changes.status = PageShareSessionStatus::active;
  changes.sceneTextureId = lease.value->textureId();
  changes.stopReason = PageShareOptionalChange<PageShareStopReason>::clear();
  changes.errorMessage = PageShareOptionalChange<std::string>::clear();
  const PageShareSession active = book_.change(id, changes).value_or(session);
  KQLog::info(std::string(restoring ? "恢复分页分享成功 session=" : "创建分页分享场景成功 session=") + id +
              " source=" + active.source.stableKey() + " texture=" + std::to_string(active.sceneTextureId));
  co_return SessionResult::success(active);
}

QCoro::Task<SessionResult> PageShareSetupDesk::updateOptions(std::string sessionId, PageShareCreateOptions options) {
  const PageShareSession* found = book_.find(sessionId);
  PageShareRuntime* runtime = book_.runtimeOf(sessionId);
  const auto config = book_.restartConfigs.find(sessionId);
  const bool hasConfig = config != book_.restartConfigs.end();
  if (!found || (!runtime && !hasConfig)) {
    co_return SessionResult::failure(PageShareError::state("page share session cannot be updated"));
  }
  const PageShareSession session = *found;
  const std::string title = trimWhiteSpace(options.title);
  if (title.empty() || utf16Length(title) > kPageShareTitleMaxLength) {
    co_return SessionResult::failure(PageShareError::argument("invalid page share options"));
  }
  std::optional<PageSharePasswordCredential> credential =
      runtime ? runtime->passwordCredential : config->second.passwordCredential;
  const bool newPassword = options.password.has_value();
  if (options.requiresPassword) {
    if (newPassword) {
      if (!isValidPageSharePassword(options.password)) {
        co_return SessionResult::failure(PageShareError::argument("invalid page share password"));
      }
      auto deriving = PageSharePasswordCredential::create(*options.password);
      PageShareResult<PageSharePasswordCredential> derived = co_await std::move(deriving);
      if (!derived.ok()) co_return SessionResult::failureOf(derived);
      credential = *derived.value;
    }
    if (!credential) co_return SessionResult::failure(PageShareError::argument("Must not be null", "password"));
  } else {
    credential.reset();
  }
  runtime = book_.runtimeOf(sessionId);
  const bool rotates =
      options.requiresPassword != session.requiresPassword || options.isPublic != session.isPublic || newPassword;
  std::map<std::string, std::string> tokens;
  if (options.allowPersistentAuthorization && session.allowPersistentAuthorization && !newPassword) {
    if (runtime)
      tokens = runtime->persistentAccessTokens;
    else if (const auto c = book_.restartConfigs.find(sessionId); c != book_.restartConfigs.end())
      tokens = c->second.persistentAccessTokens;
  }
  if (runtime) {
    runtime->passwordCredential = credential;
    runtime->persistentAccessTokens = tokens;
    if (options.allowPersistentAuthorization && runtime->connectedReceiver && !newPassword &&
        !runtime->persistentAccessTokens.count(runtime->connectedReceiver->clientInstanceId)) {
      const PageShareResult<std::string> token = _createSecureToken(kPersistentAccessTokenBytes);
      if (token.ok()) runtime->persistentAccessTokens[runtime->connectedReceiver->clientInstanceId] = *token.value;
    }
    if (rotates) {
      const PageShareResult<std::string> secret = _createSecureToken(kInviteSecretBytes);
      const PageShareResult<std::string> code =
          secret.ok() ? buildInviteCode(*secret.value, options.requiresPassword, sessionId) : secret;
      if (secret.ok() && code.ok()) {
        runtime->inviteSecret = *secret.value;
        runtime->inviteCode = *code.value;
      }
      PageShareJoinDesk::rejectPendingReceivers(*runtime, sessionId);
    }
  }
  if (runtime && !options.permissions.listenDeviceAudio) {
    auto revoking = needs_.audio->revoke(sessionId, PageShareAudioControlKind::listening);
    co_await std::move(revoking);
  }
  if (book_.runtimeOf(sessionId) && !options.permissions.requestTalkToDevice) {
    auto revoking = needs_.audio->revoke(sessionId, PageShareAudioControlKind::talk);
    co_await std::move(revoking);
  }
  runtime = book_.runtimeOf(sessionId);
  book_.restartConfigs[sessionId] =
      PageShareRestartConfig{credential, runtime ? runtime->persistentAccessTokens : tokens};
  PageShareSession::Changes changes;
  changes.title = title;
  changes.isPublic = options.isPublic;
  changes.requiresPassword = options.requiresPassword;
  changes.permissions = options.permissions;
  changes.allowPersistentAuthorization = options.allowPersistentAuthorization;
  changes.pendingReceiverCount = runtime ? static_cast<int64_t>(runtime->pendingReceivers.size()) : 0;
  const PageShareSession updated = book_.change(sessionId, changes).value_or(session);
  KQLog::info("分页分享配置已更新 session=" + sessionId + " public=" + yesNo(options.isPublic) + " password=" +
              yesNo(options.requiresPassword) + " persistent=" + yesNo(options.allowPersistentAuthorization) +
              " listen=" + yesNo(options.permissions.listenDeviceAudio) +
              " talk=" + yesNo(options.permissions.requestTalkToDevice));
  co_return SessionResult::success(updated);
}

std::optional<std::string> PageShareSetupDesk::rotateInviteCode(const std::string& sessionId) {
  PageShareRuntime* runtime = book_.activeRuntime(sessionId);
  if (!runtime) return std::nullopt;
  const bool requiresPassword = book_.find(sessionId)->requiresPassword;
  const PageShareResult<std::string> secret = _createSecureToken(kInviteSecretBytes);
  if (!secret.ok()) return std::nullopt;
  const PageShareResult<std::string> code = buildInviteCode(*secret.value, requiresPassword, sessionId);
  if (!code.ok()) return std::nullopt;
  runtime->inviteSecret = *secret.value;
  runtime->inviteCode = *code.value;
  runtime->persistentAccessTokens.clear();
  book_.restartConfigs[sessionId] = PageShareRestartConfig{runtime->passwordCredential, {}};
  runtime->answerAllJoinWaiters(pageShareJoinRefusal(PageShareJoinStatus::invalidInvite, sessionId));
  PageShareSession::Changes changes;
  changes.pendingReceiverCount = 0;
  (void)book_.change(sessionId, changes);
  KQLog::info("分页分享码已轮换 session=" + sessionId);
  return *code.value;
}

PageShareResult<std::string> PageShareSetupDesk::buildInviteCode(const std::string& secret, bool requiresPassword,
                                                                 const std::string& sessionId) const {
  PageShareInvitePayload payload;
  payload.senderInstanceId = needs_.senderInstanceId();
  payload.sessionId = sessionId;
  payload.inviteSecret = secret;
  payload.issuedAtEpochSeconds = core::Clock::instance().nowMsSinceEpoch() / 1000;
  payload.requiresPassword = requiresPassword;
  return PageShareInviteCodec::encode(payload);
}

}  // namespace page_share
