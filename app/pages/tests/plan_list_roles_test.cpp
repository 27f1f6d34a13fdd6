#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "core/service_locator.h"
#include "core/type_name.h"
#include "pages/app_device_plan_list/app_device_plan_list_logic.h"
#include "pages/app_device_plan_list/plan_cell.h"
#include "pages/app_device_plan_list/plan_list_views.h"
#include "translations/tr.h"

namespace pages {
namespace {

using plans::PlanType;

const std::string kTag = AppDevicePlanListState::kTypeName;

// Packs minutes of the day into one plan word: the start in the low 12 bits, the end from bit 12,
// and one weekday bit at 29. planOf(1320, 360) is 22:00 to 06:00, an end before its start.
model::PlanModel planOf(int start, int end) {
  return model::PlanModel::fromCgi(start + int64_t{end} * 4096 + (int64_t{1} << 29));
}

std::shared_ptr<model::DeviceModel> deviceWith(int motionPlans, int privacyPlans) {
  auto device = std::make_shared<model::DeviceModel>("CAM1", nullptr);
  // Two motion plans start at 0 and 60 minutes and both end at 600, so neither crosses midnight.
  for (int i = 0; i < motionPlans; ++i) device->actionPlans.add(std::make_shared<model::PlanModel>(planOf(60 * i, 600)));
  for (int i = 0; i < privacyPlans; ++i)
    device->actionPrivacyPlans.add(std::make_shared<model::PlanModel>(planOf(1320, 360)));
  return device;
}

QList<QWidget*> cardsIn(QWidget& view) { return view.findChildren<QWidget*>("planCell"); }

// The controller stands under each view's role, in registration order, until it closes;
// the views built from those registrations show the controller's lists.
TEST(PlanListRolesTest, TheControllerIsEveryViewsRoleUntilItCloses) {
  auto& locator = core::Locator::global();
  auto device = deviceWith(2, 1);
  auto logic = std::make_unique<AppDevicePlanListLogic>();
  logic->state().deviceModel.set(device);
  logic->state().planType = PlanType::motion;

  const char* order[] = {"PrivacyPlayLogic",    "PlanCellLogic",  "NoPlanLogic",  "RecordtimePlanLogic",
                         "MotionPlanLogic",     "HumanPlanLogic", "TopTitleLogic"};
  std::vector<std::string> keys;
  for (const char* role : order) keys.push_back(core::Locator::keyOf(role, kTag));
  // The whole vector is compared, so a changed registration order fails here just as a missing
  // role does.
  EXPECT_EQ(logic->putKeys(), keys);
  // The controller has several role bases, and a base subobject can have its own address. The cast
  // gives the address that belongs to the role, which is what the lookup has to return.
  EXPECT_EQ(locator.tryFind<PrivacyPlayLogic>(kTag), static_cast<PrivacyPlayLogic*>(logic.get()));
  EXPECT_EQ(locator.tryFind<PlanCellLogic>(kTag), static_cast<PlanCellLogic*>(logic.get()));
  EXPECT_EQ(locator.tryFind<NoPlanLogic>(kTag), static_cast<NoPlanLogic*>(logic.get()));
  EXPECT_EQ(locator.tryFind<RecordtimePlanLogic>(kTag), static_cast<RecordtimePlanLogic*>(logic.get()));
  EXPECT_EQ(locator.tryFind<MotionPlanLogic>(kTag), static_cast<MotionPlanLogic*>(logic.get()));
  EXPECT_EQ(locator.tryFind<HumanPlanLogic>(kTag), static_cast<HumanPlanLogic*>(logic.get()));
  EXPECT_EQ(locator.tryFind<TopTitleLogic>(kTag), static_cast<TopTitleLogic*>(logic.get()));

  {
    // The views live in this block so that they are destroyed before onClose takes away the roles
    // they work through.
    TopTitle title;
    EXPECT_EQ(title.findChild<QLabel*>("planListTitle")->text(), shell::trKey("运动侦测定时"));
    MotionPlan motion;
    HumanPlan human;
    RecordtimePlan record;
    for (QWidget* view : {static_cast<QWidget*>(&motion), static_cast<QWidget*>(&human), static_cast<QWidget*>(&record)}) {
      const auto cards = cardsIn(*view);
      ASSERT_EQ(cards.size(), 2);
      EXPECT_EQ(cards[0]->height(), 210);
    }
    // The kind is switched before the privacy view is built, because it decides which list is
    // shown: two cards for motion, then the single 22:00 to 06:00 privacy plan.
    logic->state().planType = PlanType::privacy;
    PrivacyPlay privacy;
    const auto cards = cardsIn(privacy);
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards[0]->height(), 160);
    EXPECT_EQ(cards[0]->findChild<QLabel*>("planCellNextDay")->text(), shell::trKey("次日"));
  }

  logic->onClose();
  EXPECT_TRUE(logic->putKeys().empty());
  for (const std::string& key : keys) EXPECT_FALSE(locator.isRegisteredKey(key)) << key;
}

// Stand-ins for the controller, one per role, so each view shows it asks its own role.
template <typename Role>
struct ListOf : Role {
  std::vector<model::PlanModel> plans;
  std::vector<model::PlanModel> shownPlans() const override { return plans; }
};
struct Cell : PlanCellLogic {
  std::vector<QString> weeks{"A", "B", "C", "D", "E", "F", "G"};
  std::vector<int> opened;
  const std::vector<QString>& normalWeeks() const override { return weeks; }
  QString planModeName(const model::PlanModel&) const override { return "Mode"; }
  bool cellPlainEdit(int index) override {
    opened.push_back(index);
    return true;
  }
};
// Answers true for the next-day mark although both plans run within one day, so a mark on the card
// proves that this role was asked.
struct Privacy : PrivacyPlayLogic {
  std::vector<model::PlanModel> plans{planOf(60, 600), planOf(120, 600)};
  std::vector<QString> weeks{"A", "B", "C", "D", "E", "F", "G"};
  std::vector<int> opened;
  std::vector<model::PlanModel> shownPlans() const override { return plans; }
  const std::vector<QString>& normalWeeks() const override { return weeks; }
  bool isShowNextDay(const model::PlanModel&) const override { return true; }
  bool privacyeditPlan(int index) override {
    opened.push_back(index);
    return true;
  }
};
struct Empty : NoPlanLogic {
  std::vector<std::pair<QWidget*, bool>> adds;
  bool addPlan(QWidget* page, bool fromBar) override {
    adds.emplace_back(page, fromBar);
    return true;
  }
};
struct Head : TopTitleLogic {
  plans::PlanType shownPlanType() const override { return PlanType::whiteLight; }
};

TEST(PlanListRolesTest, EachViewWorksThroughItsOwnRole) {
  auto& locator = core::Locator::global();
  ListOf<MotionPlanLogic> motion;
  ListOf<HumanPlanLogic> human;
  ListOf<RecordtimePlanLogic> record;
  // One, two and three plans: a view that took its list from a neighbouring role would show the
  // wrong number of cards.
  motion.plans = {planOf(0, 60)};
  human.plans = {planOf(0, 60), planOf(60, 120)};
  record.plans = {planOf(0, 60), planOf(60, 120), planOf(1320, 360)};
  Cell cell;
  Privacy privacy;
  Empty empty;
  Head head;
  locator.putRef<MotionPlanLogic>(motion, kTag);
  locator.putRef<HumanPlanLogic>(human, kTag);
  locator.putRef<RecordtimePlanLogic>(record, kTag);
  locator.putRef<PlanCellLogic>(cell, kTag);
  locator.putRef<PrivacyPlayLogic>(privacy, kTag);
  locator.putRef<NoPlanLogic>(empty, kTag);
  locator.putRef<TopTitleLogic>(head, kTag);

  {
    // The three card lists each show their own role's plans; a card asks PlanCellLogic.
    MotionPlan motionView;
    HumanPlan humanView;
    RecordtimePlan recordView;
    EXPECT_EQ(cardsIn(motionView).size(), 1);
    EXPECT_EQ(cardsIn(humanView).size(), 2);
    const auto recordCards = cardsIn(recordView);
    ASSERT_EQ(recordCards.size(), 3);
    recordView.resize(600, 800);
    recordView.show();
    EXPECT_EQ(recordCards[2]->findChild<QLabel*>("planCellMode")->text(), "Mode");
    EXPECT_NE(recordCards[2]->findChild<QLabel*>("planCellNextDay"), nullptr);
    EXPECT_EQ(recordCards[0]->findChild<QLabel*>("planCellNextDay"), nullptr);
    EXPECT_EQ(recordCards[0]->findChildren<QLabel*>("planCellChip").front()->text(), "A");
    // The third card is clicked before the first, so {2, 0} shows that a card passes its own
    // index.
    QTest::mouseClick(recordCards[2], Qt::LeftButton);
    QTest::mouseClick(recordCards[0], Qt::LeftButton);
    EXPECT_EQ(cell.opened, (std::vector<int>{2, 0}));

    // Privacy cards ask PrivacyPlayLogic for the next-day mark and to open.
    PrivacyPlay privacyView;
    privacyView.resize(600, 800);
    privacyView.show();
    const auto privacyCards = cardsIn(privacyView);
    ASSERT_EQ(privacyCards.size(), 2);
    EXPECT_EQ(privacyCards[0]->findChild<QLabel*>("planCellMode"), nullptr);
    EXPECT_NE(privacyCards[0]->findChild<QLabel*>("planCellNextDay"), nullptr);
    QTest::mouseClick(privacyCards[1], Qt::LeftButton);
    EXPECT_EQ(privacy.opened, std::vector<int>{1});
    // Still the two clicks from the record list: the privacy card did not also go through
    // PlanCellLogic.
    EXPECT_EQ(cell.opened.size(), 2u);

    // The empty view adds without the limit check; the head follows TopTitleLogic.
    NoPlan none;
    none.findChild<QPushButton*>("planListAdd")->click();
    ASSERT_EQ(empty.adds.size(), 1u);
    EXPECT_EQ(empty.adds[0], (std::pair<QWidget*, bool>{&none, false}));
    TopTitle title;
    EXPECT_EQ(title.findChild<QLabel*>("planListTitle")->text(), shell::trKey("白光灯定时"));
  }

  locator.deleteInstance<MotionPlanLogic>(kTag);
  locator.deleteInstance<HumanPlanLogic>(kTag);
  locator.deleteInstance<RecordtimePlanLogic>(kTag);
  locator.deleteInstance<PlanCellLogic>(kTag);
  locator.deleteInstance<PrivacyPlayLogic>(kTag);
  locator.deleteInstance<NoPlanLogic>(kTag);
  locator.deleteInstance<TopTitleLogic>(kTag);
}

}  // namespace
}  // namespace pages
