// Durations a program waits for that its configuration may name: a poll, a stall rule,
// a retry back-off. A program keeps them in one table of named entries with their real
// lengths; a "durations" block of its configuration ({"name": milliseconds, ...}) may
// give any of them another length, as the demo's tests do to meet the same rules in
// less time, and every duration it does not name keeps its real length. The client's
// table is `kClientDurations` (its configuration file's block, docs/demo.md); camsim
// keeps one of its own (docs/camsim.md). Plain C++ (no Qt).
//
//   {"desktopNotificationPollMs", std::chrono::seconds(30)},  // one line in the table
//   basedeps::clientDuration("desktopNotificationPollMs")    // where it is waited for
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace basedeps {

struct NamedDuration {
  std::string_view name;           // its key in the configuration's block
  std::chrono::milliseconds real;  // its length when the configuration does not name it
};

// The longest length a configuration may give a duration.
inline constexpr std::chrono::milliseconds kLongestDuration = std::chrono::hours(24);

template <size_t N>
consteval bool namesDiffer(const NamedDuration (&table)[N]) {
  for (size_t i = 0; i < N; ++i)
    for (size_t j = i + 1; j < N; ++j)
      if (table[i].name == table[j].name) return false;
  return true;
}

// The lengths in force of one table's durations, each its real one until set.
template <const auto& Table>
class Durations {
 public:
  static constexpr size_t kCount = std::size(Table);

  // A duration of the table named in code, checked when compiled: a name the table
  // lacks does not compile.
  class Name {
   public:
    template <size_t N>
    consteval Name(const char (&name)[N]) : index_(indexOf(std::string_view(name, N - 1))) {}
    size_t index() const { return index_; }

   private:
    static consteval size_t indexOf(std::string_view name) {
      for (size_t i = 0; i < kCount; ++i)
        if (Table[i].name == name) return i;
      throw "no duration of that name in the table";
    }
    size_t index_;
  };

  Durations() {
    static_assert(namesDiffer(Table), "two durations of one table share a name");
    for (size_t i = 0; i < kCount; ++i) lengths_[i].store(Table[i].real.count(), std::memory_order_relaxed);
  }

  std::chrono::milliseconds operator()(Name name) const { return lengthAt(name.index()); }
  // The length in force of the table's entry at `index`.
  std::chrono::milliseconds lengthAt(size_t index) const {
    return std::chrono::milliseconds(lengths_[index].load(std::memory_order_relaxed));
  }

  // Reads a "durations" block (a JSON object of a library with nlohmann's interface):
  // each member a name of the table with a whole number of milliseconds from 1 to
  // kLongestDuration. Adds a text per problem to `problems` (when given) and, when
  // `apply` is true, sets the valid members.
  template <typename Json>
  void read(const Json& block, std::vector<std::string>* problems, bool apply) {
    const auto problem = [&](const std::string& text) {
      if (problems) problems->push_back(text);
    };
    if (!block.is_object()) {
      problem("\"durations\" is not an object");
      return;
    }
    for (auto member = block.begin(); member != block.end(); ++member) {
      const std::optional<size_t> index = find(member.key());
      if (!index) {
        problem("\"durations\": no duration named \"" + member.key() + "\"");
        continue;
      }
      const auto& value = member.value();
      if (!value.is_number_integer() || value.template get<int64_t>() < 1 ||
          value.template get<int64_t>() > kLongestDuration.count()) {
        problem("\"durations\": \"" + member.key() + "\" needs a whole number of milliseconds from 1 to " +
                std::to_string(kLongestDuration.count()));
        continue;
      }
      if (apply) lengths_[*index].store(value.template get<int64_t>(), std::memory_order_relaxed);
    }
  }

 private:
  static std::optional<size_t> find(std::string_view name) {
    for (size_t i = 0; i < kCount; ++i)
      if (Table[i].name == name) return i;
    return std::nullopt;
  }
  std::array<std::atomic<int64_t>, kCount> lengths_;
};

// The client's durations, one line each: the name its configuration file's "durations"
// block gives it and its real length. Each is described in docs/demo.md.
inline constexpr NamedDuration kClientDurations[] = {
    {"desktopNotificationPollMs", std::chrono::seconds(30)},
    {"desktopNotificationRefreshMs", std::chrono::seconds(60)},
    {"nvrAutoAddRepeatMs", std::chrono::seconds(10)},
    {"replayOffPagePauseMs", std::chrono::seconds(10)},
    {"pageShareRejoinFirstWaitMs", std::chrono::seconds(1)},
    // A device link's recovery from a stalled or dropped network.
    {"linkAttemptMs", std::chrono::seconds(20)},
    {"linkWaitMs", std::chrono::seconds(10)},
    {"linkLivenessAnswerMs", std::chrono::seconds(5)},
    {"sessionReconnectDelayMs", std::chrono::seconds(1)},
    {"wakeupRepeatMs", std::chrono::seconds(3)},
    {"p2pConnectTimeoutMs", std::chrono::seconds(15)},
    {"p2pLoginTimeoutMs", std::chrono::seconds(15)},
    {"p2pQueryTimeoutMs", std::chrono::seconds(5)},
    {"liveStallMs", std::chrono::seconds(10)},
    {"replayTalkStallMs", std::chrono::seconds(10)},
    {"liveReconnectFirstWaitMs", std::chrono::seconds(1)},
    {"liveReconnectLongestWaitMs", std::chrono::seconds(8)},
    {"liveRestartReleaseCheckMs", std::chrono::milliseconds(100)},
    {"liveRestartSettleMs", std::chrono::milliseconds(200)},
    {"nvrWaitingCheckMs", std::chrono::seconds(1)},
    {"nvrWaitingRetryMs", std::chrono::seconds(3)},
};

using ClientDurations = Durations<kClientDurations>;

// The client's durations in force in this process, one table for every module of it:
// set from the configuration file at start (shell/startup/client_configuration.*).
ClientDurations& clientDurations();

// The length in force of one of the client's durations.
inline std::chrono::milliseconds clientDuration(ClientDurations::Name name) { return clientDurations()(name); }

}  // namespace basedeps
