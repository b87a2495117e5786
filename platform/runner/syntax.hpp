#pragma once
// The script's words: a line into tokens, and the numbers and references a token may be. Used by
// the parser of commands and expectations and by the resolver.
#include <string>
#include <string_view>
#include <vector>

namespace ape::script {

struct Token {
    std::string text;
    bool quoted = false;
    std::string written() const { return quoted ? "\"" + text + "\"" : text; } // as in the script
};

// Splits a line into tokens: words, "quoted strings" (with \" and \\), and (..) or [..] groups,
// which may hold spaces. A # outside quotes starts a comment.
bool tokenize(const std::string& line, std::vector<Token>& out, std::string* error);
// Splits "a, (1,2), [x]" at the commas outside brackets and quotes.
std::vector<std::string> splitTop(std::string_view s);
// Tokens joined as written, from `from` up to `to`.
std::string written(const std::vector<Token>& t, std::size_t from, std::size_t to);

bool toInt(const std::string& s, int* out);
// A finite number: nan, infinities and numbers beyond a float's range are no numbers here.
bool toFloat(const std::string& s, float* out);
// "(x,y,z)" as numbers.
bool parseNumbers(const std::string& s, std::vector<float>& out);
// What is wrong with a token where a number belongs.
std::string notANumber(const std::string& text);
// A finite number from lo to hi.
bool numberIn(const std::string& text, float lo, float hi, const char* what, float* out, std::string* error);
// Every number a value token holds, in its groups too, is finite.
bool finiteValue(const Token& t, std::string* error);
// The shape of a reference (what it names is the resolver's business).
bool validRef(const std::string& r);

} // namespace ape::script
