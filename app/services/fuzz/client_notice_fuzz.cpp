// Fuzz target of the server-notice reader: any bytes as an answer body (read as JSON
// with a depth limit, as the HTTP client hands bodies over) and any status. Nothing may
// crash; a notice read is within its limits, one that cannot be closed has an action,
// and its key is never empty.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>

#include "core/json_util.h"
#include "fuzz_target.h"
#include "services/policy/client_notice.h"

namespace {

size_t codePoints(const std::string& text) { return static_cast<size_t>(QString::fromStdString(text).toUcs4().size()); }

}  // namespace

int client_notice_fuzz_input(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const int status = size > 0 ? static_cast<int>(data[0]) * 3 : 200;
  const auto parsed = core::json::parseBounded(text, 64);
  const nlohmann::ordered_json body = parsed ? nlohmann::ordered_json(*parsed) : nlohmann::ordered_json(text);
  const auto response = services::ClientPolicyResponse::fromResponseData(body, status);
  if (!body.is_object()) fuzzRequire(!response.notice && response.code.empty());
  if (response.notice) {
    const auto& notice = *response.notice;
    fuzzRequire(codePoints(notice.title) <= services::ClientServerNotice::kTitleLimit);
    fuzzRequire(codePoints(notice.primaryButtonText) <= services::ClientServerNotice::kButtonLimit);
    fuzzRequire(codePoints(notice.secondaryButtonText) <= services::ClientServerNotice::kButtonLimit);
    fuzzRequire(notice.dismissible || notice.action.type != services::ClientNoticeActionType::none);
    fuzzRequire(!notice.key().empty());
  }
  return 0;
}

std::vector<std::string> client_notice_fuzz_seeds() {
  return {
      R"({"code":"CLIENT_VERSION_DEPRECATED","msg":"please update"})",
      R"({"code":"CLIENT_VERSION_UNSUPPORTED"})",
      R"({"serverNotice":{"noticeId":"n1","type":"force_update","level":"blocking","title":"t","content":"c","action":{"type":"open_url","url":"https://x.example/"}}})",
      R"({"data":{"serverNotice":{"title":"  a  ","dismissible":"TRUE","primaryButtonText":"ok","secondaryButtonText":""}}})",
      R"({"notice":{"title":null,"content":12,"action":{"type":"open_store","storeId":"9N"}},"Code":5,"message":[1]})",
      R"(["serverNotice"])",
  };
}

FuzzSmokePlan clientNoticeSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(client_notice_fuzz, clientNoticeSmokePlan(client_notice_fuzz_seeds()))
