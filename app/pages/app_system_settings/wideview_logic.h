// The settings banner's role: the controller that shows the banner answers its click.
// The banner and its page come with the system settings page; until then the click
// does nothing.
#pragma once

namespace pages {

class WideviewLogic {
 public:
  static constexpr const char* kTypeName = "WideviewLogic";
  virtual ~WideviewLogic() = default;
  virtual void onClickWideview() {}
};

}  // namespace pages
