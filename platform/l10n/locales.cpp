/*
 * Finds a locale's index by an exact, case-sensitive scan of kLocales.
 */
#include "platform/l10n/locales.h"

namespace chess {

std::optional<size_t> LocalePosition(std::string_view code) {
    for (size_t i = 0; i < kLocales.size(); ++i)
        if (kLocales[i].code == code)
            return i;
    return std::nullopt;
}

}  // namespace chess
