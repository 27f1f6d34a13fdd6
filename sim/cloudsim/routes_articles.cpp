// The article host: GET "/articlePage/<id>" answers the fixture's "articles" entry of
// that id, an HTML document as text (the user agreements and privacy policies the
// client shows); 404 for an id the fixture does not hold. The pages are public: no
// client headers or account are needed.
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
}

}  // namespace cloudsim
