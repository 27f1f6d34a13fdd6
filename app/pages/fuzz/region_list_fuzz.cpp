// Fuzz target: any bytes as the region list text. Reading never throws or crashes; a
// list that reads writes JSON that reads back to the same list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "pages/zone/phone_country_code_entity.h"

int fuzz_region_list_input(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto entity = pages::PhoneCountryCodeEntity::fromText(text);
  if (entity) {
    const auto written = entity->toJson();
    const auto again = pages::PhoneCountryCodeEntity::fromJson(nlohmann::json::parse(written.dump()));
    if (again.toJson() != written) std::abort();
  }
  return 0;
}

std::vector<std::string> fuzz_region_list_seeds() {
  return {R"({"code":200,"data":[{"name":"A","listData":[{"code":"036","name":"Australia","id":1,"groupCode":"A","city_code":"AU","phonecode":"61"}]}],"message":"ok"})",
          R"({"code":200,"data":[{"name":"B"},3,{"listData":[null,{"id":"x"}]}]})",
          R"({"code":"200","data":null})",
          R"([[[[[[[[[[]]]]]]]]]])",
          "{\"code\":200,\"data\":[{\"name\":\"\xff\"}]}"};
}

FuzzSmokePlan pagesSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(fuzz_region_list, pagesSmokePlan(fuzz_region_list_seeds()))
