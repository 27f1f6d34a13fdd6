// Whether the interface is Chinese: the current UI locale's (canonical) language, or,
// without a UI locale, the system locale name before its first "_".
#pragma once

namespace pages {

bool uiIsChinese();

}  // namespace pages
