// The settings banner's role: the controller that shows the banner answers its click
// (the Wideview page in the browser while a user is signed in).
#pragma once

namespace pages {

class WideviewLogic {
 public:
  static constexpr const char* kTypeName = "WideviewLogic";
  virtual ~WideviewLogic() = default;
  virtual void onClickWideview() = 0;
};

}  // namespace pages
