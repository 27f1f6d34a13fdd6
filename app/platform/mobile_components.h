// Mobile-service components (push, payment, sign-in, ...) that a mobile build
// registers. The desktop registers none: every lookup and every createInstance
// yields none, and the providers that ask work without them.
#pragma once

#include <string_view>

namespace platform {

// Base of the component implementations a mobile build registers.
class ComponentType {
 public:
  virtual ~ComponentType() = default;
};

// Interface name, component name looked up.
#define PLATFORM_MOBILE_INTERFACES(X)             \
  X(XiaomiPushInterface, "XiaomiPushComponent")   \
  X(VivoPushInterface, "VivoPushComponent")       \
  X(OppoPushInterface, "OppoPushComponent")       \
  X(HuaweiPushInterface, "HuaweiPushComponent")   \
  X(HonorPushInterface, "HonorPushComponent")     \
  X(GooglePushInterface, "GooglePushComponent")   \
  X(GetuiPushInterface, "GetuiPushComponent")     \
  X(ApplePushInterface, "ApplePushComponent")     \
  X(WeChatLoginInterface, "WeChatLoginComponent") \
  X(GooglePayInterface, "GooglePayComponent")     \
  X(AliPayInterface, "AliPayComponent")           \
  X(ApplePayInterface, "ApplePayComponent")       \
  X(OneKeyLoginInterface, "OneKeyLoginComponent") \
  X(HuaweiLoginInterface, "HuaweiLoginComponent") \
  X(MergeWavInterface, "MergeWavComponent")       \
  X(MeiQiaInterface, "MeiQiaComponent")           \
  X(AppvoiceInterface, "AppvoiceComponent")       \
  X(AppUpdateInterface, "AppUpdateComponent")     \
  X(AppBeiZiInterface, "AppBeiZiComponent")       \
  X(MarketingEventInterface, "MarketingEventComponent")

enum class MobileInterface {
#define PLATFORM_ENUM_ENTRY(name, component) name,
  PLATFORM_MOBILE_INTERFACES(PLATFORM_ENUM_ENTRY)
#undef PLATFORM_ENUM_ENTRY
};

class AppComponent {
 public:
  // The registered component whose type name ends with `name`; none on the desktop.
  static ComponentType* getComponentType(std::string_view name);
};

// The component name that `which` looks up.
std::string_view componentName(MobileInterface which);

// createInstance of a mobile-service interface: its component, or none.
ComponentType* createInstance(MobileInterface which);

}  // namespace platform
