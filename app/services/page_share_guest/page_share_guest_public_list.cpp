/*
 * Turns a sender's list answer into share summaries and merges them into the list already known.
 * The two functions are independent and keep no state; an empty result of the first can mean a
 * refused answer or a sender without shares.
 */
#include "services/page_share_guest/page_share_guest_public_list.h"

#include <algorithm>
#include <iterator>

namespace services {

using page_share::PageSharePublicSummary;
namespace json_read = page_share::json_read;

std::vector<PageSharePublicSummary> readPageShareGuestPublicList(const page_share::Json& answer, std::string_view requestId,
                                                                const page_share::PageShareLanEndpoint& endpoint) {
  // Missing fields compare unequal and refuse the answer, so a late reply to another query cannot
  // be taken for this one.
  if (!answer.is_object() || json_read::intField(answer, "v") != 1 ||
      json_read::stringField(answer, "type") != "listResult" || json_read::stringField(answer, "id") != requestId ||
      json_read::stringField(answer, "senderId") != endpoint.senderInstanceId)
    return {};
  const auto shares = answer.find("shares");
  // A list of 257 entries is refused whole, not cut to 256.
  if (shares == answer.end() || !shares->is_array() || shares->size() > kPageShareGuestMaxPublicShares) return {};
  std::vector<PageSharePublicSummary> read;
  for (const page_share::Json& entry : *shares) {
    if (!entry.is_object()) continue;
    if (auto summary = PageSharePublicSummary::fromJson(entry, endpoint)) read.push_back(std::move(*summary));
  }
  return read;
}

std::vector<PageSharePublicSummary> replacePageShareGuestSenderShares(std::vector<PageSharePublicSummary> shares,
                                                                     std::string_view senderId,
                                                                     std::vector<PageSharePublicSummary> senderShares) {
  std::erase_if(shares, [&](const PageSharePublicSummary& share) { return share.senderInstanceId == senderId; });
  std::move(senderShares.begin(), senderShares.end(), std::back_inserter(shares));
  // Stable, so among equal creation times other senders' shares stay ahead of the ones just
  // appended.
  std::stable_sort(shares.begin(), shares.end(), [](const PageSharePublicSummary& a, const PageSharePublicSummary& b) {
    return a.createdAt > b.createdAt;
  });
  return shares;
}

}  // namespace services
