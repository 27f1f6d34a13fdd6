// The plan list's views. Each finds the list's controller under its own role
// (plan_list_roles.h) when it is built, so it must be built while the page is open.
#pragma once

#include <QPushButton>
#include <QWidget>
#include <functional>
#include <vector>

#include "model/records/plan_model.h"

namespace pages {

class PrivacyPlayLogic;

// The page's blue buttons ("继续添加", "添加计划"), `key` translated.
QPushButton* planListButton(const char* key, const char* name);

// The kind's icon, title and subtitle.
class TopTitle : public QWidget {
  Q_OBJECT
 public:
  explicit TopTitle(QWidget* parent = nullptr);
};

// The picture, "你还没有定时计划哦" and "添加计划" (adds without the limit check).
class NoPlan : public QWidget {
  Q_OBJECT
 public:
  explicit NoPlan(QWidget* parent = nullptr);
};

// The note over a scrolling list of the shown plans' cards, `card` making the card
// of the plan at an index.
class PlanCards : public QWidget {
  Q_OBJECT
 protected:
  using CardOf = std::function<QWidget*(const model::PlanModel&, int)>;
  PlanCards(const std::vector<model::PlanModel>& shown, const CardOf& card, QWidget* parent);
};

class MotionPlan : public PlanCards {
  Q_OBJECT
 public:
  explicit MotionPlan(QWidget* parent = nullptr);
};

class HumanPlan : public PlanCards {
  Q_OBJECT
 public:
  explicit HumanPlan(QWidget* parent = nullptr);
};

class RecordtimePlan : public PlanCards {
  Q_OBJECT
 public:
  explicit RecordtimePlan(QWidget* parent = nullptr);
};

// The privacy cards: 160 high, "次日" between the columns, a tap opens the editor
// on that privacy plan.
class PrivacyPlay : public PlanCards {
  Q_OBJECT
 public:
  explicit PrivacyPlay(QWidget* parent = nullptr);

 private:
  PrivacyPlay(PrivacyPlayLogic& logic, QWidget* parent);
};

}  // namespace pages
