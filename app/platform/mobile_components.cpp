/*
 * Maps each mobile interface to its component name and looks that name up, which yields null for
 * all of them.
 */
#include "platform/mobile_components.h"

#include <array>

namespace platform {

namespace {

// The enum and this array expand the same list, so an enumerator's value is its index here.
constexpr std::array kComponentNames = {
#define PLATFORM_NAME_ENTRY(name, component) std::string_view(component),
    PLATFORM_MOBILE_INTERFACES(PLATFORM_NAME_ENTRY)
#undef PLATFORM_NAME_ENTRY
};

}  // namespace

ComponentType* AppComponent::getComponentType(std::string_view /*name*/) {
  // No component is ever registered on the desktop.
  return nullptr;
}

std::string_view componentName(MobileInterface which) { return kComponentNames.at(static_cast<size_t>(which)); }

ComponentType* createInstance(MobileInterface which) { return AppComponent::getComponentType(componentName(which)); }

}  // namespace platform
