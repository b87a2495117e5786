#pragma once
// The app's per-build values: the store package identifier, the display name and the publisher's
// store search. They come from the build (CMake cache values APE_PACKAGE_NAME, APE_GAME_FULLNAME and
// APE_PUBLISHER) and are made once, when first used.
#include <string>
#include <string_view>

namespace game {

struct Constants {
    static const std::string& PACKAGE_NAME();
    static const std::string& GAME_FULLNAME();
    static const std::string& MORE_APPS_URL(); // "market://search?q=pub:" and the publisher
};

// Percent-encodes every byte but the unreserved characters (letters, digits, "-._~") and those
// listed in `keep`, for links.
std::string percentEncode(std::string_view text, std::string_view keep = {});

} // namespace game
