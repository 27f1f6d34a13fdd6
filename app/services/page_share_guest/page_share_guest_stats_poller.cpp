#include "services/page_share_guest/page_share_guest_stats_poller.h"

#include <QDateTime>
#include <QPointer>

#include <utility>
#include <vector>

#include "core/coro.h"
#include "logging/kq_log.h"
#include "services/page_share_guest/page_share_guest_media_async.h"

namespace services {

PageShareGuestStatsPoller::PageShareGuestStatsPoller(QObject* context,
                                                     core::Rx<PageShareGuestMediaDiagnostics>& diagnostics,
                                                     Session session)
    : context_(context), diagnostics_(diagnostics), session_(std::move(session)) {}

PageShareGuestStatsPoller::~PageShareGuestStatsPoller() { timer_.cancel(); }

void PageShareGuestStatsPoller::start(const std::shared_ptr<rtc::PeerConnection>& connection, uint64_t generation) {
  timer_.cancel();
  const uint64_t pollGeneration = ++pollGeneration_;
  baseline_ = {};
  std::weak_ptr<rtc::PeerConnection> weak = connection;
  timer_ = core::Clock::instance().repeating(
      kPageShareGuestStatsInterval, context_, [this, weak, generation, pollGeneration] {
        if (const auto pc = weak.lock()) {
          core::launch(collect(pc, generation, pollGeneration), "page share guest media statistics");
        }
      });
  core::launch(collect(connection, generation, pollGeneration), "page share guest media statistics");
}

void PageShareGuestStatsPoller::stop() {
  ++pollGeneration_;
  timer_.cancel();
  baseline_ = {};
}

QCoro::Task<void> PageShareGuestStatsPoller::collect(std::shared_ptr<rtc::PeerConnection> connection,
                                                     uint64_t generation, uint64_t pollGeneration) {
  auto self = core::guard(context_);
  if (pollGeneration != pollGeneration_ || inFlight_ || !session_.isCurrent(connection, generation)) co_return;
  inFlight_ = true;
  QPointer<QObject> context = context_;
  using StatsOutcome = std::pair<std::vector<rtc::StatsReport>, std::string>;
  auto read = std::make_shared<PageShareGuestReply<StatsOutcome>>();
  connection->getStats(
      [context, read](const std::vector<rtc::StatsReport>& reports) {
        pageShareGuestOnUiThread(context.data(), [read, reports] { read->finish({reports, ""}); });
      },
      [context, read](const std::string& error) {
        const std::string text = pageShareGuestLibraryMessage(error, "read statistics");
        pageShareGuestOnUiThread(context.data(), [read, text] { read->finish({{}, text}); });
      });
  PageShareGuestReply<StatsOutcome>::Awaiter awaiter{read.get()};
  const StatsOutcome outcome = co_await awaiter;
  CORE_GUARD_OR_RETURN(self);
  inFlight_ = false;
  if (pollGeneration != pollGeneration_ || !session_.isCurrent(connection, generation)) co_return;
  const QDateTime now = core::Clock::instance().now();
  if (!outcome.second.empty()) {
    KQLog::warn("读取游客分页分享接收端媒体统计失败 session=" + session_.sessionText() + ": " + outcome.second,
                kPageShareGuestMediaLogTag);
    PageShareGuestMediaDiagnostics record;
    record.connectionState = diagnostics_.value().connectionState;
    record.iceState = diagnostics_.value().iceState;
    record.mediaStalled = baseline_.noProgressSamples >= kPageShareGuestStallPolls;
    record.sampleTime = now;
    record.error = outcome.second;
    diagnostics_.set(std::move(record));
    co_return;
  }
  const PageShareGuestStatsSample sample =
      pageShareStatsSample(outcome.first, diagnostics_.value(), baseline_, now.toMSecsSinceEpoch(), now);
  diagnostics_.set(sample.record);
  if (sample.videoFound) KQLog::info(pageShareStatsLogLine(session_.sessionText(), sample));
  if (sample.record.mediaStalled) session_.onStalled();
}

}  // namespace services
