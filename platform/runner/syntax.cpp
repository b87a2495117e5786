/*
 * Turns script text into tokens, numbers and lists, and checks their form without looking at the
 * scene. A line is first cut by tokenize(); the number readers and splitTop() then take single
 * tokens apart, with nested brackets handled by recursion. Failures come back as false, and where
 * an error string is passed it gets a message without a line number. The functions keep no state
 * between calls, so they can be used in any order.
 */
#include "platform/runner/syntax.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace ape::script {

namespace {

// Digits with at most one leading sign; a sign alone is refused. Size is not checked here, so
// toInt() still has to catch overflow.
bool isInt(const std::string& s) {
    if (s.empty()) return false;
    std::size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    if (i == s.size()) return false;
    return std::all_of(s.begin() + static_cast<std::ptrdiff_t>(i), s.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// The whole text as a number, which may come out as not finite ("nan", "inf", "1e39").
bool readsAsNumber(const std::string& s, float* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    float v = std::strtof(s.c_str(), &end);
    // strtof stops at the first character it cannot use, so "3m" ends early and is refused rather
    // than read as 3.
    if (end != s.c_str() + s.size()) return false;
    *out = v;
    return true;
}

// The first element of a value token, or of its (..) and [..] groups, that reads as a number but
// is not finite; empty when there is none.
std::string nonFinite(const std::string& s) {
    float v;
    if (readsAsNumber(s, &v)) return std::isfinite(v) ? std::string() : s;
    // The size test comes first because front() and back() are undefined on an empty string.
    // Groups nest: "(1, [2, inf])" recurses twice and gives "inf".
    if (s.size() < 2 || !((s.front() == '(' && s.back() == ')') || (s.front() == '[' && s.back() == ']')))
        return {};
    for (auto& part : splitTop(std::string_view(s).substr(1, s.size() - 2)))
        if (auto bad = nonFinite(part); !bad.empty()) return bad;
    return {};
}

} // namespace

// On failure `out` is left untouched; it may be null when only the check matters.
bool toFloat(const std::string& s, float* out) {
    float v;
    if (!readsAsNumber(s, &v) || !std::isfinite(v)) return false;
    if (out) *out = v;
    return true;
}

bool toInt(const std::string& s, int* out) {
    if (!isInt(s)) return false;
    // from_chars accepts a leading '-' but not a '+', so the plus is stepped over.
    const char* b = s.c_str() + (s[0] == '+' ? 1 : 0);
    int v = 0;
    auto r = std::from_chars(b, s.c_str() + s.size(), v);
    // "2147483648" passes isInt() but does not fit a 32-bit int; from_chars reports that in `ec`.
    if (r.ec != std::errc() || r.ptr != s.c_str() + s.size()) return false;
    if (out) *out = v;
    return true;
}

// A line such as `a.b[0] > (1, 2) # note` gives three tokens: `a.b[0]`, `>` and `(1, 2)`. On
// failure `out` still holds the tokens read before the bad one.
bool tokenize(const std::string& line, std::vector<Token>& out, std::string* error) {
    out.clear();
    std::size_t i = 0, n = line.size();
    while (i < n) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#') break;
        Token t;
        if (c == '"') {
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < n) {
                if (line[i] == '\\' && i + 1 < n && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                    t.text += line[i + 1];
                    i += 2;
                    continue;
                }
                if (line[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                t.text += line[i++];
            }
            if (!closed) {
                *error = "unterminated string";
                return false;
            }
            out.push_back(std::move(t));
            continue;
        }
        // A bare token runs to a blank or '#' outside brackets and quotes. Quotes inside it are
        // kept in the text, so `name:"Big Door"` is one token, and brackets between them are not
        // counted.
        int depth = 0;
        bool inQuote = false;
        while (i < n) {
            char d = line[i];
            if (inQuote) {
                if (d == '"') inQuote = false;
            } else if (d == '"') {
                inQuote = true;
            } else if (d == '(' || d == '[') {
                ++depth;
            } else if (d == ')' || d == ']') {
                --depth;
            } else if ((d == ' ' || d == '\t' || d == '\r') && depth <= 0) {
                break;
            } else if (d == '#' && depth <= 0) {
                break;
            }
            t.text += d;
            ++i;
        }
        if (depth != 0 || inQuote) {
            *error = "unbalanced brackets in \"" + t.text + "\"";
            return false;
        }
        out.push_back(std::move(t));
    }
    return true;
}

// Splits at commas outside brackets and quotes: `1, (2, 3), "a,b"` gives three parts, with the
// spaces around each trimmed.
std::vector<std::string> splitTop(std::string_view s) {
    std::vector<std::string> out;
    std::string cur;
    int depth = 0;
    bool q = false;
    for (char c : s) {
        if (q) {
            if (c == '"') q = false;
        } else if (c == '"') {
            q = true;
        } else if (c == '(' || c == '[') {
            ++depth;
        } else if (c == ')' || c == ']') {
            --depth;
        } else if (c == ',' && depth == 0) {
            out.push_back(cur);
            cur.clear();
            continue;
        }
        cur += c;
    }
    auto trim = [](std::string& x) {
        while (!x.empty() && x.front() == ' ')
            x.erase(x.begin());
        while (!x.empty() && x.back() == ' ')
            x.pop_back();
    };
    // An empty string gives no parts, but a trailing comma leaves an empty last one: "1," gives
    // "1" and "".
    if (!cur.empty() || !out.empty()) out.push_back(cur);
    for (auto& x : out)
        trim(x);
    return out;
}

// "()" succeeds with no numbers, so callers that need a certain count must check it. "(1,)" fails,
// because its empty last part is not a number.
bool parseNumbers(const std::string& s, std::vector<float>& out) {
    out.clear();
    if (s.size() < 2 || s.front() != '(' || s.back() != ')') return false;
    for (auto& part : splitTop(std::string_view(s).substr(1, s.size() - 2))) {
        float f;
        if (!toFloat(part, &f)) return false;
        out.push_back(f);
    }
    return true;
}

// Tells "1e39", which reads as a number but overflows, from "abc", which does not read as one.
std::string notANumber(const std::string& text) {
    float v;
    return std::string(readsAsNumber(text, &v) ? "not a finite number: \"" : "not a number: \"") + text +
           "\"";
}

bool numberIn(const std::string& text, float lo, float hi, const char* what, float* out, std::string* error) {
    if (!toFloat(text, out)) {
        *error = notANumber(text);
        return false;
    }
    // Both bounds are allowed. The value is already in `out` when the range test fails, and `out`
    // must not be null here.
    if (*out >= lo && *out <= hi) return true;
    std::ostringstream os;
    os << what << " " << text << " is out of range (" << lo << " to " << hi << ")";
    *error = os.str();
    return false;
}

// A quoted "nan" is plain text and passes, and so does a bare word that is no number, such as a
// reference.
bool finiteValue(const Token& t, std::string* error) {
    if (t.quoted) return true;
    std::string bad = nonFinite(t.text);
    if (bad.empty()) return true;
    *error = "not a finite number: \"" + bad + "\"";
    return false;
}

bool validRef(const std::string& r) {
    if (r.empty()) return false;
    if (r[0] == '/') return r.size() > 1;
    // Tested before the first-letter rule, which would otherwise accept a bare "name:" or "tag:"
    // with nothing after the colon.
    if (r.rfind("name:", 0) == 0 || r.rfind("tag:", 0) == 0) return r.find(':') + 1 < r.size();
    char c = r[0];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

std::string written(const std::vector<Token>& t, std::size_t from, std::size_t to) {
    std::string s;
    // Appended piece by piece: GCC 12's optimiser flags a temporary "x" + string as overlapping.
    for (std::size_t k = from; k < to; ++k) {
        if (k > from) s += ' ';
        s += t[k].written();
    }
    return s;
}

} // namespace ape::script
