// The receiver's reading of a sender's answers to a public-list query: the plain
// "helloAck" that opens the channel and the sealed "listResult".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "page_share/page_share_json.h"
#include "page_share/page_share_lan_records.h"

namespace services {

// The longest text frame the receiver reads, in UTF-16 code units.
inline constexpr qsizetype kPageShareGuestMaxFrameCharacters = 131072;
inline constexpr std::size_t kPageShareGuestMaxPublicShares = 256;

// The shares of a "listResult" for `requestId` at `endpoint`: nothing unless "v" is 1,
// "id" and "senderId" match and "shares" is a list of at most 256 entries; entries the
// summary reader refuses are skipped.
std::vector<page_share::PageSharePublicSummary> readPageShareGuestPublicList(
    const page_share::Json& answer, std::string_view requestId, const page_share::PageShareLanEndpoint& endpoint);

// `shares` without the entries of `senderId`, then with `senderShares`, newest first.
std::vector<page_share::PageSharePublicSummary> replacePageShareGuestSenderShares(
    std::vector<page_share::PageSharePublicSummary> shares, std::string_view senderId,
    std::vector<page_share::PageSharePublicSummary> senderShares);

}  // namespace services
