/*
 * Holds one constant rule per night-vision option, so that guards, values to send and their order
 * can be read from a table. Two rules may select the same option and still differ in what is sent:
 * autoNight and smartWhite both select NightVisionAuto, with colour 0 and 3.
 */
#include "pages/app_device_setting/widgets/video_manage/night_vision_options.h"

#include <array>

namespace pages {
namespace {

using enum NightVisionMode;
using Guard = NightVisionOptionRule::Guard;
using Switch = NightVisionOptionRule::Switch;

// clang-format off
constexpr std::array<NightVisionOptionRule, 9> kRules{{
    {NightVisionOption::heibai,     Guard::fireDetection, 0, std::nullopt, NightVisionHeiBai,               Switch::afterSuccess, true,  0},
    {NightVisionOption::xingGuang,  Guard::fireDetection, 0, std::nullopt, NightVisionXingGuang,            Switch::afterSuccess, false, 0},
    {NightVisionOption::zhineng,    Guard::fireDetection, 2, std::nullopt, NightVisionZhiNeng,              Switch::afterPause,   true,  0},
    {NightVisionOption::quancai,    Guard::aov,           1, std::nullopt, NightVisionQuanCai,              Switch::afterPause,   true,  0},
    {NightVisionOption::suiguang,   Guard::aov,           1, 0,            NightVisionQuanCai_suiguangxian, Switch::afterPause,   true,  0},
    {NightVisionOption::changliang, Guard::aov,           1, 1,            NightVisionQuanCai_changliang,   Switch::none,         true,  0},
    // The automatic option toggles; its rule is taken apart in the cell.
    {NightVisionOption::autoNight,  Guard::none,          std::nullopt, std::nullopt, NightVisionAuto,      Switch::only,         true,  0},
    {NightVisionOption::close,      Guard::none,          std::nullopt, std::nullopt, NightVisionClose,     Switch::only,         false, 0},
    {NightVisionOption::smartWhite, Guard::none,          std::nullopt, std::nullopt, NightVisionAuto,      Switch::only,         true,  3},
}};
// clang-format on

}  // namespace

// The enum value is the row index and is not checked, so the table must follow the order of
// NightVisionOption; a row's own `option` field plays no part in the lookup. The reference points
// into static storage and stays valid for the whole run.
const NightVisionOptionRule& nightVisionRule(NightVisionOption option) { return kRules[static_cast<size_t>(option)]; }

}  // namespace pages
