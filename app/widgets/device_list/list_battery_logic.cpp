// The low-battery flash of the battery icons. One sequence per device model at a time:
// a battery element rebuilt while its model flashes joins the running sequence. Each
// sequence holds a listener on its model whose callback owns an end marker, so the
// sequence (and its timer) ends as soon as the model is destroyed; destroying the role
// ends every sequence.
#include <chrono>
#include <map>
#include <optional>

#include "core/clock.h"
#include "model/view_model/device_model.h"
#include "widgets/device_list/row_logic_roles.h"

namespace widgets {
namespace list_battery_logic {
namespace {

using namespace std::chrono_literals;
constexpr int kFlashTicks = 10;
constexpr std::chrono::milliseconds kFlashPeriod = 1s;

struct Sequence {
  uint64_t serial = 0;
  model::DeviceModel* model = nullptr;  // valid while the sequence exists
  int count = 0;
  core::TimerHandle timer;
  core::Subscription lifetime;  // the listener that ends the sequence with the model
  ~Sequence() { timer.cancel(); }
};

class Table;

// Lives in the callback of the model's listener: freed with the model (or when the
// sequence cancels the listener), it ends the sequence of its key.
struct EndWithModel {
  std::weak_ptr<Table> table;
  const model::DeviceModel* key;
  uint64_t serial;
  ~EndWithModel();
};

class Table : public std::enable_shared_from_this<Table> {
 public:
  bool start(model::DeviceModel& model) {
    if (running_.contains(&model)) return false;
    auto sequence = std::make_unique<Sequence>();
    sequence->serial = ++last_serial_;
    sequence->model = &model;
    auto marker = std::make_shared<EndWithModel>(weak_from_this(), &model, sequence->serial);
    sequence->lifetime = model.isBatteryIconFlash.listen([marker](const bool&) {});
    sequence->timer =
        core::Clock::instance().repeating(kFlashPeriod, nullptr, [table = weak_from_this(), key = &model] {
          if (auto alive = table.lock()) alive->tick(key);
        });
    running_.emplace(&model, std::move(sequence));
    return true;
  }

  // Ends the sequence of `key` (only the one numbered `serial`, when given: a marker
  // freed late must not end a newer sequence of the same model).
  void end(const model::DeviceModel* key, std::optional<uint64_t> serial = std::nullopt) {
    const auto found = running_.find(key);
    if (found == running_.end()) return;
    if (serial && found->second->serial != *serial) return;
    // Out of the map before it is destroyed: its destruction frees the end marker,
    // which comes back here.
    auto node = running_.extract(found);
  }

 private:
  void tick(const model::DeviceModel* key) {
    const auto found = running_.find(key);
    if (found == running_.end()) return;
    Sequence& sequence = *found->second;
    ++sequence.count;
    if (sequence.count >= kFlashTicks) {
      // Shown again while the sequence still counts as running, so that a battery
      // element rebuilt by this change does not start the next one.
      sequence.model->isBatteryIconFlash.set(false);
      end(key);
      return;
    }
    sequence.model->isBatteryIconFlash.set(sequence.count % 2 == 1);
  }

  std::map<const model::DeviceModel*, std::unique_ptr<Sequence>> running_;
  uint64_t last_serial_ = 0;
};

EndWithModel::~EndWithModel() {
  if (auto alive = table.lock()) alive->end(key, serial);
}

}  // namespace
}  // namespace list_battery_logic

struct ListBatteryLogic::Flashes {
  std::shared_ptr<list_battery_logic::Table> table = std::make_shared<list_battery_logic::Table>();
};

ListBatteryLogic::ListBatteryLogic() : flashes_(std::make_unique<Flashes>()) {}
ListBatteryLogic::~ListBatteryLogic() = default;

void ListBatteryLogic::startBatteryIconFlash(model::DeviceModel& model) { (void)flashes_->table->start(model); }

}  // namespace widgets
