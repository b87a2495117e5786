#pragma once
// The feedback e-mail link the main menu opens.
#include <string>
#include <string_view>

namespace game {

// A "mailto:" link whose recipient, subject and body are percent-encoded as mail links ask, so
// that no text of theirs can add a header or end a field; line breaks in the body travel as %0D%0A.
std::string mailtoLink(std::string_view to, std::string_view subject, std::string_view body);

} // namespace game
