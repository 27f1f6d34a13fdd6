// What a receiver is, asks and is answered: the device cells offered for sound and talk,
// the receiver's identity, join requests and results, and the approval and audio records.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "page_share/page_share_enums.h"
#include "page_share/page_share_error.h"
#include "page_share/page_share_json.h"
#include "page_share/page_share_source_records.h"

namespace page_share {

// One occupied cell of a shared page.
struct PageShareDeviceTarget {
  int64_t cellIndex = 0;  // within the shared page, from 0
  std::string deviceId;
  std::string title;
  int64_t channel = 0;  // the NVR channel for NVRs
  bool isNvr = false;
  int64_t clientPtr = -1;  // the sender's client handle; never written, -1 when read

  // "3:ABC123:0": cell index, device id and channel.
  std::string targetId() const;
  // The device id, with ":" and the channel for NVRs: targets of one key share a sound stream.
  std::string audioControlKey() const;
  // "targetId", "cellIndex", "deviceId", "title", "channel", "isNvr".
  OrderedJson toJson() const;
  // Cell and channel 0..63, a device id of 1 to 128 characters, a title not blank and of at
  // most 128 characters (stored trimmed), and "targetId" equal to the computed one.
  static std::optional<PageShareDeviceTarget> fromJson(const Json& json);

  bool operator==(const PageShareDeviceTarget&) const = default;
};

inline constexpr int64_t kPageShareMaxCellIndex = 63;
inline constexpr int64_t kPageShareMaxChannel = 63;
inline constexpr std::size_t kPageShareDeviceTextMaxLength = 128;
inline constexpr std::size_t kPageShareDisplayNameMaxLength = 64;
inline constexpr std::size_t kPageShareMaxDeviceTargets = 64;

struct PageShareReceiverIdentity {
  std::string receiverId;        // for one sender session
  std::string clientInstanceId;  // of the receiver installation
  std::string displayName;

  // Ids of 20 to 128 token characters ("invalid page share receiver identity"), then a
  // display name of 1 to 64 characters once trimmed ("invalid receiver display name").
  PageShareCheck validate() const;
  OrderedJson toJson() const;
  // Three strings, the display name trimmed, then validate(); none on any failure.
  static std::optional<PageShareReceiverIdentity> fromJson(const Json& json);

  bool operator==(const PageShareReceiverIdentity&) const = default;
};

// A receiver's request to join, as the sender's LAN host reads it.
struct PageShareJoinRequest {
  PageShareReceiverIdentity receiver;
  std::optional<std::string> sessionId;
  std::optional<std::string> inviteCode;
  std::optional<std::string> password;
  std::optional<std::string> accessToken;
  std::optional<std::string> persistentAccessToken;
};

// The answer to a join request.
struct PageShareJoinResult {
  PageShareJoinStatus status = PageShareJoinStatus::rejected;
  std::optional<std::string> sessionId;
  std::optional<PageSharePermissions> permissions;
  std::optional<std::string> accessToken;
  std::optional<std::string> persistentAccessToken;
  std::optional<std::string> title;
  std::optional<std::string> senderDisplayName;
  std::optional<bool> requiresPassword;
  std::optional<bool> isPublic;
  std::optional<bool> allowPersistentAuthorization;
  std::optional<int64_t> layoutType;
  std::vector<PageShareDeviceTarget> deviceTargets;  // empty unless accepted

  static PageShareJoinResult invalidIdentity() { return {PageShareJoinStatus::invalidIdentity}; }
  static PageShareJoinResult invalidInvite() { return {PageShareJoinStatus::invalidInvite}; }

  // "status", each optional key only when present, "deviceTargets" always.
  OrderedJson toJson() const;
  // The receiver's reading: an unknown status gives none; optional keys only when of
  // their type; a sender name only when not blank and at most 64 characters (trimmed);
  // at most 64 targets (a longer list, or no list, reads as none), unreadable entries and
  // repeated target ids skipped.
  static std::optional<PageShareJoinResult> fromJson(const Json& json);
};

// Tells the sender's UI that a receiver waits for approval.
struct PageSharePendingApprovalNotice {
  std::string sessionId;
  std::string receiverId;
  int64_t sequence = 0;                       // 1 for the first notice of the process
  std::optional<std::string> audioRequestId;  // set for an audio request
};

// A receiver's audio request waiting for approval.
struct PageSharePendingAudioRequest {
  std::string requestId;  // chosen by the receiver
  std::string sessionId;
  PageShareReceiverIdentity receiver;
  PageShareAudioControlKind kind = PageShareAudioControlKind::listening;
  PageShareDeviceTarget target;
};

// The codes of a refused or ended audio control.
namespace audio_control_code {
inline constexpr std::string_view rejected = "rejected";
inline constexpr std::string_view targetUnavailable = "target_unavailable";
inline constexpr std::string_view deviceAudioUnavailable = "device_audio_unavailable";
inline constexpr std::string_view requestUnavailable = "request_unavailable";
inline constexpr std::string_view permissionRevoked = "permission_revoked";
inline constexpr std::string_view connectionClosed = "connection_closed";
inline constexpr std::string_view sessionClosed = "session_closed";
inline constexpr std::string_view approvalTimeout = "approval_timeout";
}  // namespace audio_control_code

struct PageShareAudioControlResult {
  bool approved = false;
  PageShareAudioControlKind kind = PageShareAudioControlKind::listening;
  std::optional<PageShareDeviceTarget> target;
  std::optional<std::string> errorCode;  // absent when approved
};

}  // namespace page_share
