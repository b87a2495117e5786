/*
 * Holds the build's names as strings made on first call, and encodes text for links. The
 * publisher's search link goes through percentEncode, so "Apebreak Games" ends it as
 * "Apebreak%20Games".
 */
#include "game/common/constants.hpp"

#include <cstdio>

#ifndef APE_PACKAGE_NAME
#define APE_PACKAGE_NAME "com.apebreak.game"
#endif
#ifndef APE_GAME_FULLNAME
#define APE_GAME_FULLNAME "Ape Break"
#endif
#ifndef APE_PUBLISHER
#define APE_PUBLISHER "Apebreak Games"
#endif

namespace game {

const std::string& Constants::PACKAGE_NAME() {
    static const std::string value = APE_PACKAGE_NAME;
    return value;
}

const std::string& Constants::GAME_FULLNAME() {
    static const std::string value = APE_GAME_FULLNAME;
    return value;
}

const std::string& Constants::MORE_APPS_URL() {
    static const std::string value = "market://search?q=pub:" + percentEncode(APE_PUBLISHER);
    return value;
}

std::string percentEncode(std::string_view text, std::string_view keep) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Through unsigned char, a byte above 0x7F prints as two hex digits instead of a
        // sign-extended number: UTF-8 "é" gives "%C3%A9".
        auto c = static_cast<unsigned char>(ch);
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~' || keep.find(ch) != std::string_view::npos;
        if (plain) {
            out += ch;
        } else {
            // Room for "%", two hex digits and the closing null.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

} // namespace game
