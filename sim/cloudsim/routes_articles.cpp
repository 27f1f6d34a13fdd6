// The article host: GET "/articlePage/<id>" answers the fixture's "articles" entry of
// that id, an HTML document as text (the user agreements and privacy policies the
// client shows); 404 for an id the fixture does not hold. The pages are public: no
// client headers or account are needed. The mobile web host's battery help page, GET
// "/deviceBatteryLevel_h5/index?did=<id>", answers the fixture's "battery_page" (400
// without a device id, 404 when the fixture has no page).
#include <httplib.h>

#include "routes.h"

namespace cloudsim {

void addArticleRoutes(Routes& routes) {
  routes.get(R"(/articlePage/([^/]+))", [&state = routes.state()](const httplib::Request& request,
                                                                     httplib::Response& response, const Json&) {
    const std::string id = request.matches[1];
    const Json& articles = state.fixture().contains("articles") ? state.fixture()["articles"] : Json();
    const auto found = articles.is_object() ? articles.find(id) : articles.end();
    if (!articles.is_object() || found == articles.end() || !found->is_string()) {
      response.status = 404;
      response.set_content("<!DOCTYPE html><title>404</title><p>No such article.</p>", "text/html; charset=utf-8");
      return;
    }
    response.status = 200;
    response.set_content(found->get<std::string>(), "text/html; charset=utf-8");
  });
  routes.get(R"(/deviceBatteryLevel_h5/index)", [&state = routes.state()](const httplib::Request& request,
                                                                          httplib::Response& response, const Json&) {
    const Json& page = state.fixture().contains("battery_page") ? state.fixture()["battery_page"] : Json();
    if (request.get_param_value("did").empty()) {
      response.status = 400;
      response.set_content("<!DOCTYPE html><title>400</title><p>No device.</p>", "text/html; charset=utf-8");
    } else if (!page.is_string()) {
      response.status = 404;
      response.set_content("<!DOCTYPE html><title>404</title><p>No such page.</p>", "text/html; charset=utf-8");
    } else {
      response.status = 200;
      response.set_content(page.get<std::string>(), "text/html; charset=utf-8");
    }
  });
}

}  // namespace cloudsim
