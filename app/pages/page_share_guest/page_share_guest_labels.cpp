#include "pages/page_share_guest/page_share_guest_labels.h"

#include <array>

#include "translations/tr.h"

namespace pages {
namespace {

using page_share::PageShareJoinStatus;

// In the order of the enumeration's members.
constexpr std::array<const char*, page_share::PageShareEnumTable<PageShareJoinStatus>::count> kJoinStatusKeys{
    shell::trNoop("已连接"),          // accepted
    shell::trNoop("等待发送端允许"),  // approvalRequired
    shell::trNoop("分享码无效"),      // invalidIdentity
    shell::trNoop("分享码无效"),      // invalidInvite
    shell::trNoop("分享不可用"),      // sessionUnavailable
    shell::trNoop("分享密码错误"),    // passwordRequired
    shell::trNoop("分享密码错误"),    // invalidPassword
    shell::trNoop("分享已被占用"),    // receiverLimitReached
    shell::trNoop("请求过于频繁"),    // rateLimited
    shell::trNoop("发送端已拒绝"),    // rejected
};

}  // namespace

const char* pageShareJoinStatusKey(PageShareJoinStatus status) { return kJoinStatusKeys[size_t(status)]; }

const char* pageShareDiscoveryStatusKey(bool discoveryEnabled, bool discovering) {
  if (!discoveryEnabled) return shell::trNoop("默认关闭，开启后可查看同一局域网内的公开分享");
  return discovering ? shell::trNoop("正在扫描局域网") : shell::trNoop("已开启，可刷新公开分享列表");
}

bool isPageShareGuestJoining(services::PageShareGuestJoinState joinState) {
  return joinState == services::PageShareGuestJoinState::connecting ||
         joinState == services::PageShareGuestJoinState::waitingApproval;
}

const char* pageShareJoinProgressKey(services::PageShareGuestJoinState joinState,
                                     const std::optional<std::string>& lastErrorCode) {
  if (joinState == services::PageShareGuestJoinState::waitingApproval) return shell::trNoop("等待发送端允许");
  if (joinState != services::PageShareGuestJoinState::connecting) return nullptr;
  return lastErrorCode == "media_reconnecting" ? shell::trNoop("正在自动重连") : shell::trNoop("正在连接");
}

}  // namespace pages
