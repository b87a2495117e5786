#include "game/menus/links.hpp"

#include "game/common/constants.hpp"

namespace game {

namespace {
// Any line break (LF, CR LF or a lone CR) becomes CR LF before encoding.
std::string crlf(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (text[i] == '\n') {
            out += "\r\n";
        } else {
            out += text[i];
        }
    }
    return out;
}
} // namespace

std::string mailtoLink(std::string_view to, std::string_view subject, std::string_view body) {
    // "@" and "," stay as they are: they separate the parts of an address list.
    return "mailto:" + percentEncode(to, "@,") + "?subject=" + percentEncode(subject) +
           "&body=" + percentEncode(crlf(body));
}

} // namespace game
