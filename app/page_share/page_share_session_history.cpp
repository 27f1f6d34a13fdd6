#include "page_share/page_share_session_history.h"

#include "core/kv_store.h"
#include "core/secret_protector.h"
#include "logging/kq_log.h"
#include "page_share/page_share_base64.h"
#include "page_share/page_share_text.h"

namespace page_share {

namespace {

bool isRestorableReason(std::optional<PageShareStopReason> reason) {
  return reason == PageShareStopReason::manual || reason == PageShareStopReason::applicationExit ||
         reason == PageShareStopReason::sourceUnavailable || reason == PageShareStopReason::internalError;
}

// A share that was running when the process ended, as stopped by the exit.
PageShareSession stoppedByExit(const PageShareSession& session) {
  PageShareSession stopped;
  stopped.sessionId = session.sessionId;
  stopped.title = session.title;
  stopped.source = session.source;
  stopped.isPublic = session.isPublic;
  stopped.requiresPassword = session.requiresPassword;
  stopped.permissions = session.permissions;
  stopped.allowPersistentAuthorization = session.allowPersistentAuthorization;
  stopped.quality = session.quality;
  stopped.createdAt = session.createdAt;
  stopped.receiverLimit = session.receiverLimit;
  stopped.status = PageShareSessionStatus::stopped;
  stopped.sceneTextureId = -1;
  stopped.pendingReceiverCount = 0;
  stopped.stopReason = PageShareStopReason::applicationExit;
  return stopped;
}

std::optional<std::map<std::string, std::string>> tokensFromObject(const Json& object) {
  if (!object.is_object()) return std::nullopt;
  std::map<std::string, std::string> tokens;
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (!it.value().is_string()) return std::nullopt;
    tokens[it.key()] = it.value().get<std::string>();
  }
  return tokens;
}

}  // namespace

std::optional<std::string> PageShareSessionHistory::normalizeUserId(const std::string& id) {
  std::string trimmed = trimWhiteSpace(id);
  if (trimmed.empty() || trimmed == "null") return std::nullopt;
  return trimmed;
}

std::string PageShareSessionHistory::keyFor(const std::string& userId) {
  std::string encoded = encodeBase64Url(std::string_view(userId));
  std::erase(encoded, '=');
  return kPageShareHistoryKeyPrefix + encoded;
}

std::string PageShareSessionHistory::encode(const std::vector<PageShareSession>& sessions,
                                            const std::map<std::string, PageShareRestartConfig>& restartConfigs) const {
  const std::shared_ptr<const core::SecretProtector> secrets = protector();
  OrderedJson list = OrderedJson::array();
  for (const PageShareSession& session : sessions) {
    OrderedJson entry = session.toJson();
    const auto config = restartConfigs.find(session.sessionId);
    if (config != restartConfigs.end()) {
      OrderedJson restart = OrderedJson::object();
      restart["passwordCredential"] =
          config->second.passwordCredential ? config->second.passwordCredential->toJson() : OrderedJson(nullptr);
      // The tokens let a receiver in without anything else: stored protected, or not at all.
      OrderedJson tokens = OrderedJson::object();
      for (const auto& [client, token] : config->second.persistentAccessTokens) tokens[client] = token;
      std::optional<std::string> sealed;
      if (secrets && !config->second.persistentAccessTokens.empty()) sealed = secrets->protect(tokens.dump());
      restart["persistentAccessTokens"] = sealed ? OrderedJson(*sealed) : OrderedJson(nullptr);
      entry["restartConfig"] = restart;
    }
    list.push_back(entry);
  }
  return list.dump();
}

bool PageShareSessionHistory::write(const std::string& key, const std::string& text) const {
  core::KvStore* settings = box();
  if (!settings) return false;
  if (!settings->set(key, core::KvValue(text))) {
    KQLog::warn("保存发送端分页分享历史失败: the settings box refused the write\n");
    return false;
  }
  return true;
}

void PageShareSessionHistory::removeOldKey() const {
  core::KvStore* settings = box();
  if (settings && settings->contains(kPageShareOldHistoryKey)) (void)settings->remove(kPageShareOldHistoryKey);
}

std::optional<PageShareRestartConfig> PageShareSessionHistory::restartConfigFromJson(
    const Json& json, const core::SecretProtector* protector) {
  PageShareRestartConfig config;
  if (const auto credential = json.find("passwordCredential"); credential != json.end() && !credential->is_null()) {
    if (!credential->is_object()) return std::nullopt;
    config.passwordCredential = PageSharePasswordCredential::fromJson(*credential);
    if (!config.passwordCredential) return std::nullopt;
  }
  if (const auto tokens = json.find("persistentAccessTokens"); tokens != json.end() && !tokens->is_null()) {
    if (tokens->is_string()) {
      // The protected form; unreadable (another key, or no protector) counts as no tokens.
      if (!protector) return config;
      const core::UnprotectedValue plain = protector->unprotect(tokens->get<std::string>());
      if (!plain.value) return config;
      const std::optional<Json> parsed = parsePageShareJson(*plain.value);
      if (!parsed) return config;
      const auto read = tokensFromObject(*parsed);
      if (!read) return std::nullopt;
      config.persistentAccessTokens = *read;
    } else {
      // A plain object of an older version: read, and protected at the next write.
      const auto read = tokensFromObject(*tokens);
      if (!read) return std::nullopt;
      config.persistentAccessTokens = *read;
    }
  }
  return config;
}

PageShareSessionHistory::Loaded PageShareSessionHistory::load(const std::string& key) const {
  Loaded loaded;
  core::KvStore* settings = box();
  if (!settings) return loaded;
  const std::optional<std::string> text = settings->getString(key);
  if (!text || text->empty()) return loaded;
  const std::optional<Json> parsed = parsePageShareJson(*text);
  if (!parsed || !parsed->is_array()) {
    KQLog::warn("读取发送端分页分享历史失败: the stored history is not a JSON list\n");
    return loaded;
  }
  const std::shared_ptr<const core::SecretProtector> secrets = protector();
  for (const Json& element : *parsed) {
    if (!element.is_object()) continue;
    std::optional<PageShareSession> session = PageShareSession::fromJson(element);
    if (!session) continue;
    if (session->status == PageShareSessionStatus::preparing || session->status == PageShareSessionStatus::active ||
        session->status == PageShareSessionStatus::stopping) {
      session = stoppedByExit(*session);
    }
    if (session->status == PageShareSessionStatus::stopped) {
      const auto restart = element.find("restartConfig");
      if (restart != element.end() && restart->is_object()) {
        if (auto config = restartConfigFromJson(*restart, secrets.get())) {
          loaded.restartConfigs[session->sessionId] = std::move(*config);
        }
      } else if (!session->requiresPassword && isRestorableReason(session->stopReason)) {
        loaded.restartConfigs[session->sessionId] = PageShareRestartConfig{};
      }
    }
    loaded.sessions.push_back(std::move(*session));
  }
  return loaded;
}

}  // namespace page_share
