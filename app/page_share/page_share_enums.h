// The enumerations of page share. Each travels in JSON as its bare member name and has
// the text form "Enumeration.member"; the member lists below are the one table of both.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace page_share {

#define PAGE_SHARE_SOURCE_TYPE(X) X(mainWindow) X(extensionWindow)
#define PAGE_SHARE_SESSION_STATUS(X) X(preparing) X(active) X(stopping) X(stopped) X(failed)
#define PAGE_SHARE_STOP_REASON(X) \
  X(manual) X(applicationExit) X(logout) X(accountChanged) X(sourceWindowClosed) X(sourceUnavailable) X(internalError)
#define PAGE_SHARE_AUDIO_CONTROL_KIND(X) X(listening) X(talk)
#define PAGE_SHARE_JOIN_STATUS(X)                                                                                    \
  X(accepted) X(approvalRequired) X(invalidIdentity) X(invalidInvite) X(sessionUnavailable) X(passwordRequired) \
  X(invalidPassword) X(receiverLimitReached) X(rateLimited) X(rejected)
#define PAGE_SHARE_GUEST_JOIN_STATE(X) X(idle) X(connecting) X(waitingApproval) X(connected) X(failed)
#define PAGE_SHARE_GUEST_MEDIA_STATE(X) X(idle) X(negotiating) X(connected) X(failed)

// The member names of an enumeration, in declaration order, and its own name.
template <typename E>
struct PageShareEnumTable;

#define PAGE_SHARE_ENUM_MEMBER(name) name,
#define PAGE_SHARE_ENUM_NAME(name) std::string_view{#name},
#define PAGE_SHARE_ENUM(Type, LIST)                                                     \
  enum class Type { LIST(PAGE_SHARE_ENUM_MEMBER) };                                     \
  template <>                                                                           \
  struct PageShareEnumTable<Type> {                                                     \
    static constexpr std::string_view typeName = #Type;                                 \
    static constexpr std::array members{LIST(PAGE_SHARE_ENUM_NAME)};                    \
    static constexpr std::size_t count = members.size();                                \
  };

PAGE_SHARE_ENUM(PageShareSourceType, PAGE_SHARE_SOURCE_TYPE)
PAGE_SHARE_ENUM(PageShareSessionStatus, PAGE_SHARE_SESSION_STATUS)
PAGE_SHARE_ENUM(PageShareStopReason, PAGE_SHARE_STOP_REASON)
PAGE_SHARE_ENUM(PageShareAudioControlKind, PAGE_SHARE_AUDIO_CONTROL_KIND)
PAGE_SHARE_ENUM(PageShareJoinStatus, PAGE_SHARE_JOIN_STATUS)
PAGE_SHARE_ENUM(PageShareGuestJoinState, PAGE_SHARE_GUEST_JOIN_STATE)
PAGE_SHARE_ENUM(PageShareGuestMediaState, PAGE_SHARE_GUEST_MEDIA_STATE)

#undef PAGE_SHARE_ENUM
#undef PAGE_SHARE_ENUM_NAME
#undef PAGE_SHARE_ENUM_MEMBER

// The member's name as it travels in JSON ("logout").
template <typename E>
constexpr std::string_view pageShareEnumName(E member) {
  return PageShareEnumTable<E>::members[static_cast<std::size_t>(member)];
}

// The text form "PageShareStopReason.logout".
template <typename E>
std::string pageShareEnumText(E member) {
  return std::string(PageShareEnumTable<E>::typeName) + "." + std::string(pageShareEnumName(member));
}

// The member whose name equals `name` exactly (case-sensitive); none otherwise.
template <typename E>
constexpr std::optional<E> pageShareEnumFromName(std::string_view name) {
  for (std::size_t i = 0; i < PageShareEnumTable<E>::count; ++i) {
    if (PageShareEnumTable<E>::members[i] == name) return static_cast<E>(i);
  }
  return std::nullopt;
}

}  // namespace page_share
