// The plan store of cmd 2017: each plan kind (its "mark" and type) keeps the plan
// words and switches its write command sent; the read (command 11 with "mark" and
// "type") reports them with "type=N". Families of other files add their kinds here
// (and register their write command with writePlan).
#pragma once

#include <string>
#include <vector>

#include "trans_cmd_registry.h"

namespace camsim::detect {

struct PlanKind {
  std::string mark;                   // "212" for the camera plans, "1" for the AI rule plans
  int type = 0;                       // the read's type and the write's command
  std::vector<std::string> entryKeys; // numbered 1 to 21 ("record_plan" → record_plan1 ...)
  // Switches as (name in a read reply, name a write sends).
  std::vector<std::pair<std::string, std::string>> switches;
};

void addPlanKind(PlanKind kind);
// The write of command `command`: stores the kind's values the request carries.
void writePlan(FamilyContext& ctx, const Request& request, TransCmdAnswer& answer);

// Makes the writes of kind "mark/type" ("212/2") fail: "refuse" answers "-1" and keeps
// nothing, "unanswered" keeps the values and sends no reply, "none" ends the fault.
// False for another fault name.
[[nodiscard]] bool setPlanFault(Device& device, const std::string& kind, const std::string& fault);
// What the device keeps of its families (plans with the fixture's seeds, zones, AI
// rules), by name ("plan/212/2/motion_push_plan1").
nlohmann::ordered_json familyValuesOf(Device& device);

}  // namespace camsim::detect
