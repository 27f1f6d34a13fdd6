// The share service's own shares: creating one (the brand switch, the page already
// shared, the title, the password credential, the scene lease and the first invite),
// starting a made or restored share, the option rules with their invite rotation and
// token survival, and rotating an invite code. Every step runs inside the share
// service's queue; none of them waits for the queue itself.
#pragma once

#include <QCoroTask>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "page_share/page_share_session_runtime.h"

namespace page_share {

class PageSceneLeaseService;
class PageShareAudioDesk;

class PageShareSetupDesk {
 public:
  struct Needs {
    PageShareSessionBook* book = nullptr;
    PageSceneLeaseService* leases = nullptr;
    // Ends a kind of device audio whose permission an option change took away.
    PageShareAudioDesk* audio = nullptr;
    // The running brand's switch of page share.
    std::function<bool()> sharingEnabled;
    // Whether a preparing, active or stopping share shows the same scene positions.
    std::function<bool(const PageShareSource&)> alreadyShared;
    // The sender of this process's invite codes.
    std::function<std::string()> senderInstanceId;
  };
  explicit PageShareSetupDesk(Needs needs) : needs_(std::move(needs)), book_(*needs_.book) {}

  QCoro::Task<PageShareResult<PageShareSession>> create(PageShareCreateRequest request);
  // Takes the scene lease and the invite of a preparing share (made or restored).
  QCoro::Task<PageShareResult<PageShareSession>> start(PageShareSession session,
                                                       std::optional<PageSharePasswordCredential> credential,
                                                       std::map<std::string, std::string> tokens, bool restoring);
  QCoro::Task<PageShareResult<PageShareSession>> updateOptions(std::string sessionId, PageShareCreateOptions options);
  // The new invite code of an active share, or none.
  std::optional<std::string> rotateInviteCode(const std::string& sessionId);

 private:
  PageShareResult<std::string> buildInviteCode(const std::string& secret, bool requiresPassword,
                                               const std::string& sessionId) const;

  Needs needs_;
  PageShareSessionBook& book_;
};

}  // namespace page_share
