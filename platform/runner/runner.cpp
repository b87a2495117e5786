#include "platform/runner/runner.hpp"

#include "platform/camera/camera.hpp"
#include "platform/log/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/runner/steering.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/store/settings_store.hpp"
#include "platform/touch/fingers.hpp"
#include "platform/ui/ui.hpp"
#include "platform/ui/ui_events.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>

namespace ape {

// ---- Script syntax

namespace {

struct Token {
    std::string text;
    bool quoted = false;
};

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
    if (end != s.c_str() + s.size()) return false;
    *out = v;
    return true;
}

// A finite number: nan, infinities and numbers beyond a float's range are no numbers here.
bool toFloat(const std::string& s, float* out) {
    float v;
    if (!readsAsNumber(s, &v) || !std::isfinite(v)) return false;
    if (out) *out = v;
    return true;
}

bool toInt(const std::string& s, int* out) {
    if (!isInt(s)) return false;
    const char* b = s.c_str() + (s[0] == '+' ? 1 : 0);
    int v = 0;
    auto r = std::from_chars(b, s.c_str() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.c_str() + s.size()) return false;
    if (out) *out = v;
    return true;
}

// Splits a line into tokens: words, "quoted strings" (with \" and \\), and (..) or [..] groups,
// which may hold spaces. A # outside quotes starts a comment.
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

// Splits "a, (1,2), [x]" at the commas outside brackets and quotes.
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
    if (!cur.empty() || !out.empty()) out.push_back(cur);
    for (auto& x : out)
        trim(x);
    return out;
}

// The first element of a value token, or of its (..) and [..] groups, that reads as a number but
// is not finite; empty when there is none.
std::string nonFinite(const std::string& s) {
    float v;
    if (readsAsNumber(s, &v)) return std::isfinite(v) ? std::string() : s;
    if (s.size() < 2 || !((s.front() == '(' && s.back() == ')') || (s.front() == '[' && s.back() == ']')))
        return {};
    for (auto& part : splitTop(std::string_view(s).substr(1, s.size() - 2)))
        if (auto bad = nonFinite(part); !bad.empty()) return bad;
    return {};
}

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

// What is wrong with a token where a number belongs.
std::string notANumber(const std::string& text) {
    float v;
    return std::string(readsAsNumber(text, &v) ? "not a finite number: \"" : "not a number: \"") + text +
           "\"";
}

// A finite number from lo to hi.
bool numberIn(const std::string& text, float lo, float hi, const char* what, float* out, std::string* error) {
    if (!toFloat(text, out)) {
        *error = notANumber(text);
        return false;
    }
    if (*out >= lo && *out <= hi) return true;
    std::ostringstream os;
    os << what << " " << text << " is out of range (" << lo << " to " << hi << ")";
    *error = os.str();
    return false;
}

// Every number a value token holds is finite.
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
    if (r.rfind("name:", 0) == 0 || r.rfind("tag:", 0) == 0) return r.find(':') + 1 < r.size();
    char c = r[0];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

const char* const kOps[] = {"=", "!=", "<", "<=", ">", ">="};

} // namespace

struct ScriptRunner::Expectation {
    enum class Type {
        Log,
        NoLog,
        Active,
        Text,
        Value,
        StoreInt,
        StoreString,
        StoreAbsent,
        Scene,
        TimeScale,
        Exists,
        Missing,
        Travelled
    };
    Type type = Type::Log;
    std::string ref;  // REF, or REF.FIELD for Value
    std::string text; // log text, label text, store key, scene name
    std::string op = "=";
    Token value;
    bool flag = false;
    float a = 0, b = 0;
    int i = 0;
    std::string source; // the expectation as written
};

struct ScriptRunner::Command {
    int line = 0;
    std::string name;
    std::vector<Token> args;
    Expectation expect;
    float seconds = 0;
    int count = 0;
    std::vector<float> numbers; // a point, a distance
    std::string source;
};

namespace {

bool parseExpectation(const std::vector<Token>& t, std::size_t from, std::size_t to,
                      ScriptRunner::Expectation& e, std::string* error) {
    using E = ScriptRunner::Expectation;
    if (from >= to) {
        *error = "expectation missing";
        return false;
    }
    const std::string& kind = t[from].text;
    std::size_t n = to - from - 1; // arguments after the kind
    auto arg = [&](std::size_t k) -> const Token& { return t[from + 1 + k]; };
    auto need = [&](std::size_t count, const char* form) {
        if (n == count) return true;
        *error = std::string("expected: ") + form;
        return false;
    };
    auto needRef = [&](std::size_t k) {
        if (validRef(arg(k).text)) return true;
        *error = "not a reference: \"" + arg(k).text + "\"";
        return false;
    };
    for (std::size_t k = from; k < to; ++k)
        e.source += (k > from ? " " : "") + (t[k].quoted ? "\"" + t[k].text + "\"" : t[k].text);
    if (kind == "log" || kind == "nolog") {
        if (!need(1, "log \"TEXT\"")) return false;
        if (!arg(0).quoted) {
            *error = "the text must be in double quotes";
            return false;
        }
        e.type = kind == "log" ? E::Type::Log : E::Type::NoLog;
        e.text = arg(0).text;
        return true;
    }
    if (kind == "active") {
        if (!need(2, "active REF true|false") || !needRef(0)) return false;
        if (arg(1).text != "true" && arg(1).text != "false") {
            *error = "expected true or false, found \"" + arg(1).text + "\"";
            return false;
        }
        e.type = E::Type::Active;
        e.ref = arg(0).text;
        e.flag = arg(1).text == "true";
        return true;
    }
    if (kind == "text") {
        if (!need(2, "text REF \"TEXT\"") || !needRef(0)) return false;
        if (!arg(1).quoted) {
            *error = "the text must be in double quotes";
            return false;
        }
        e.type = E::Type::Text;
        e.ref = arg(0).text;
        e.text = arg(1).text;
        return true;
    }
    if (kind == "value") {
        if (n != 2 && n != 3) {
            *error = "expected: value REF.FIELD [OP] VALUE";
            return false;
        }
        e.type = E::Type::Value;
        e.ref = arg(0).text;
        if (e.ref.find('.') == std::string::npos || !validRef(e.ref)) {
            *error = "expected REF.FIELD, found \"" + e.ref + "\"";
            return false;
        }
        if (n == 3) {
            e.op = arg(1).text;
            if (std::find(std::begin(kOps), std::end(kOps), e.op) == std::end(kOps)) {
                *error = "unknown comparison \"" + e.op + "\"";
                return false;
            }
        }
        e.value = arg(n - 1);
        return finiteValue(e.value, error);
    }
    if (kind == "store") {
        if (n >= 1 && arg(0).text == "absent") {
            if (!need(2, "store absent KEY")) return false;
            e.type = E::Type::StoreAbsent;
            e.text = arg(1).text;
            return true;
        }
        if (n >= 1 && arg(0).text == "int") {
            if (!need(3, "store int KEY VALUE")) return false;
            if (!toInt(arg(2).text, &e.i)) {
                *error = "not an int: \"" + arg(2).text + "\"";
                return false;
            }
            e.type = E::Type::StoreInt;
            e.text = arg(1).text;
            return true;
        }
        if (n >= 1 && arg(0).text == "string") {
            if (!need(3, "store string KEY \"VALUE\"")) return false;
            if (!arg(2).quoted) {
                *error = "the value must be in double quotes";
                return false;
            }
            e.type = E::Type::StoreString;
            e.text = arg(1).text;
            e.value = arg(2);
            return true;
        }
        *error = "expected: store int|string|absent KEY ...";
        return false;
    }
    if (kind == "scene") {
        if (!need(1, "scene NAME")) return false;
        e.type = E::Type::Scene;
        e.text = arg(0).text;
        return true;
    }
    if (kind == "timescale") {
        if (!need(1, "timescale VALUE")) return false;
        if (!toFloat(arg(0).text, &e.a)) {
            *error = notANumber(arg(0).text);
            return false;
        }
        e.type = E::Type::TimeScale;
        return true;
    }
    if (kind == "exists" || kind == "missing") {
        if (!need(1, "exists|missing REF") || !needRef(0)) return false;
        e.type = kind == "exists" ? E::Type::Exists : E::Type::Missing;
        e.ref = arg(0).text;
        return true;
    }
    if (kind == "travelled") {
        if (!need(3, "travelled REF DISTANCE TOLERANCE") || !needRef(0)) return false;
        if (!toFloat(arg(1).text, &e.a) || !toFloat(arg(2).text, &e.b)) {
            *error = "distance and tolerance must be finite numbers";
            return false;
        }
        e.type = E::Type::Travelled;
        e.ref = arg(0).text;
        return true;
    }
    *error = "unknown expectation \"" + kind + "\"";
    return false;
}

bool parseLine(const std::string& line, int number, ScriptRunner::Command& c, bool* empty,
               std::string* error) {
    std::vector<Token> t;
    *empty = false;
    if (!tokenize(line, t, error)) return false;
    if (t.empty()) {
        *empty = true;
        return true;
    }
    c.line = number;
    c.name = t[0].text;
    c.args.assign(t.begin() + 1, t.end());
    for (std::size_t k = 0; k < t.size(); ++k)
        c.source += (k ? " " : "") + (t[k].quoted ? "\"" + t[k].text + "\"" : t[k].text);
    const std::size_t n = c.args.size();
    auto need = [&](std::size_t count, const char* form) {
        if (n == count) return true;
        *error = std::string("expected: ") + form;
        return false;
    };
    auto needRef = [&](std::size_t k) {
        if (validRef(c.args[k].text)) return true;
        *error = "not a reference: \"" + c.args[k].text + "\"";
        return false;
    };
    auto needNumber = [&](std::size_t k, float* out) {
        if (toFloat(c.args[k].text, out)) return true;
        *error = notANumber(c.args[k].text);
        return false;
    };
    auto needSeconds = [&](std::size_t k, float* out) {
        return numberIn(c.args[k].text, 0, ScriptRunner::kMaxSeconds, "the time", out, error);
    };
    auto needFinger = [&](std::size_t k) {
        if (toInt(c.args[k].text, &c.count) && c.count >= 0) return true;
        *error = "not a finger id (0 or more): \"" + c.args[k].text + "\"";
        return false;
    };
    auto needPoint = [&](std::size_t k) {
        c.numbers.resize(2);
        return needNumber(k, &c.numbers[0]) && needNumber(k + 1, &c.numbers[1]);
    };
    const std::string& cmd = c.name;
    if (t[0].quoted) {
        *error = "a line starts with a command";
        return false;
    }
    if (cmd == "load") return need(1, "load SCENE");
    if (cmd == "frames") {
        if (!need(1, "frames N")) return false;
        if (!toInt(c.args[0].text, &c.count) || c.count < 0 || c.count > ScriptRunner::kMaxFrames) {
            *error = "not a frame count: \"" + c.args[0].text + "\" (0 to " +
                     std::to_string(ScriptRunner::kMaxFrames) + ")";
            return false;
        }
        return true;
    }
    if (cmd == "wait") return need(1, "wait SECONDS") && needSeconds(0, &c.seconds);
    if (cmd == "waitfor") {
        if (n < 3 || c.args[n - 2].text != "timeout") {
            *error = "expected: waitfor EXPECTATION timeout SECONDS";
            return false;
        }
        if (!needSeconds(n - 1, &c.seconds)) return false;
        return parseExpectation(c.args, 0, n - 2, c.expect, error);
    }
    if (cmd == "walkto") {
        if ((n != 3 && n != 5) || c.args[n - 2].text != "timeout" || (n == 5 && c.args[1].text != "within")) {
            *error = "expected: walkto REF [within DISTANCE] timeout SECONDS";
            return false;
        }
        c.numbers = {ScriptRunner::kWalkWithin};
        if (n == 5 && !numberIn(c.args[2].text, 0.05f, 1000, "the distance", &c.numbers[0], error))
            return false;
        return needRef(0) && needSeconds(n - 1, &c.seconds);
    }
    if (cmd == "tap") {
        // tap REF, tap X Y, either with "mouse" after it
        bool mouse = n >= 2 && c.args[n - 1].text == "mouse";
        std::size_t k = n - (mouse ? 1 : 0);
        if (k == 1) return needRef(0);
        if (k == 2) return needPoint(0);
        *error = "expected: tap REF|X Y [mouse]";
        return false;
    }
    if (cmd == "touch") {
        const std::string what = n ? c.args[0].text : "";
        if (what == "up") return need(2, "touch up ID") && needFinger(1);
        if (what != "down" && what != "move") {
            *error = "expected: touch down|move ID X Y, or touch up ID";
            return false;
        }
        return need(4, "touch down|move ID X Y") && needFinger(1) && needPoint(2);
    }
    if (cmd == "expect") return parseExpectation(c.args, 0, n, c.expect, error);
    if (cmd == "key") {
        if (!need(2, "key down|up|tap NAME")) return false;
        const std::string& a = c.args[0].text;
        if (a != "down" && a != "up" && a != "tap") {
            *error = "expected down, up or tap, found \"" + a + "\"";
            return false;
        }
        return true;
    }
    if (cmd == "axis") {
        float f;
        return need(2, "axis NAME VALUE") && needNumber(1, &f);
    }
    if (cmd == "button") {
        if (!need(2, "button NAME down|up")) return false;
        if (c.args[1].text != "down" && c.args[1].text != "up") {
            *error = "expected down or up, found \"" + c.args[1].text + "\"";
            return false;
        }
        return true;
    }
    if (cmd == "click" || cmd == "press" || cmd == "release" || cmd == "mark" || cmd == "dump")
        return need(1, (cmd + " REF").c_str()) && needRef(0);
    if (cmd == "call") {
        if (n < 2) {
            *error = "expected: call REF METHOD [ARG...]";
            return false;
        }
        if (n > 6) {
            *error = "a method takes at most four arguments";
            return false;
        }
        for (std::size_t k = 2; k < n; ++k)
            if (!finiteValue(c.args[k], error)) return false;
        return needRef(0);
    }
    if (cmd == "set") {
        if (!need(2, "set REF.FIELD VALUE")) return false;
        if (c.args[0].text.find('.') == std::string::npos || !validRef(c.args[0].text)) {
            *error = "expected REF.FIELD, found \"" + c.args[0].text + "\"";
            return false;
        }
        return finiteValue(c.args[1], error);
    }
    if (cmd == "move") {
        float f;
        return need(4, "move REF X Y Z") && needRef(0) && needNumber(1, &f) && needNumber(2, &f) &&
               needNumber(3, &f);
    }
    if (cmd == "place") {
        if (!need(3, "place REF at REF2") || !needRef(0) || !needRef(2)) return false;
        if (c.args[1].text != "at") {
            *error = "expected: place REF at REF2";
            return false;
        }
        return true;
    }
    if (cmd == "timescale")
        return need(1, "timescale VALUE") &&
               numberIn(c.args[0].text, 0, ScriptRunner::kMaxTimeScale, "the time scale", &c.seconds, error);
    if (cmd == "store") {
        if (n == 0) {
            *error = "expected: store int|string|delete|clear ...";
            return false;
        }
        const std::string& a = c.args[0].text;
        if (a == "clear") return need(1, "store clear");
        if (a == "delete") return need(2, "store delete KEY");
        if (a == "int") {
            if (!need(3, "store int KEY VALUE")) return false;
            if (!toInt(c.args[2].text, &c.count)) {
                *error = "not an int: \"" + c.args[2].text + "\"";
                return false;
            }
            return true;
        }
        if (a == "string") {
            if (!need(3, "store string KEY \"VALUE\"")) return false;
            if (!c.args[2].quoted) {
                *error = "the value must be in double quotes";
                return false;
            }
            return true;
        }
        *error = "expected: store int|string|delete|clear ...";
        return false;
    }
    if (cmd == "screenshot") return need(1, "screenshot FILE");
    *error = "unknown command \"" + cmd + "\"";
    return false;
}

bool parseScript(std::string_view script, std::vector<ScriptRunner::Command>& out, std::string* error) {
    std::istringstream in{std::string(script)};
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        ScriptRunner::Command c;
        bool empty = false;
        std::string err;
        if (!parseLine(line, number, c, &empty, &err)) {
            *error = "line " + std::to_string(number) + ": " + err;
            return false;
        }
        if (!empty) out.push_back(std::move(c));
    }
    return true;
}

// ---- Field paths: "field", "list[2]", "record.sub", "list[1].sub"

struct Step {
    std::string name; // empty for a bare index
    int index = -1;
};

bool parsePath(const std::string& path, std::vector<Step>& out) {
    out.clear();
    std::size_t i = 0;
    while (i < path.size()) {
        Step s;
        while (i < path.size() && path[i] != '.' && path[i] != '[')
            s.name += path[i++];
        if (s.name.empty() && out.empty()) return false;
        if (!s.name.empty()) out.push_back(s);
        while (i < path.size() && path[i] == '[') {
            auto close = path.find(']', i);
            if (close == std::string::npos) return false;
            int k;
            if (!toInt(path.substr(i + 1, close - i - 1), &k)) return false;
            Step idx;
            idx.index = k;
            out.push_back(idx);
            i = close + 1;
        }
        if (i < path.size() && path[i] == '.') ++i;
    }
    return !out.empty();
}

// Follows steps below a field's value; the sub-value and its type.
bool navigate(Value& root, const TypeDesc* type, const std::vector<Step>& steps, std::size_t from,
              Value** out, const TypeDesc** outType, std::string* error) {
    Value* cur = &root;
    for (std::size_t k = from; k < steps.size(); ++k) {
        const Step& s = steps[k];
        if (s.index >= 0) {
            if (type->kind != Kind::List) {
                *error = "not a list";
                return false;
            }
            if (s.index >= static_cast<int>(cur->items.size())) {
                *error = "index " + std::to_string(s.index) + " is beyond the list's " +
                         std::to_string(cur->items.size()) + " elements";
                return false;
            }
            cur = &cur->items[static_cast<std::size_t>(s.index)];
            type = type->element;
            continue;
        }
        if (type->kind != Kind::Record) {
            *error = "\"" + s.name + "\" is not a field of a record";
            return false;
        }
        const FieldInfo* f = type->record->field(s.name);
        auto it = std::find(cur->keys.begin(), cur->keys.end(), s.name);
        if (!f || it == cur->keys.end()) {
            *error = "no field \"" + s.name + "\" in " + type->record->name;
            return false;
        }
        cur = &cur->items[static_cast<std::size_t>(it - cur->keys.begin())];
        type = f->type;
    }
    *out = cur;
    *outType = type;
    return true;
}

Behaviour* firstOfType(const World& w, const TypeInfo& t) {
    if (Behaviour* b = w.findFirstOfType(t)) return b;
    // Inactive objects too, so that hidden panels can be named by type.
    std::vector<GameObject*> stack;
    for (auto it = w.roots().rbegin(); it != w.roots().rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (o->isDestroyed()) continue;
        if (Behaviour* b = o->getByType(t)) return b;
        for (auto it = o->childList().rbegin(); it != o->childList().rend(); ++it)
            stack.push_back(it->get());
    }
    return nullptr;
}

void dumpObject(std::ostream& os, const GameObject& o, int depth) {
    std::string pad(static_cast<std::size_t>(depth) * 2, ' ');
    Vec3 p = o.transform.position();
    os << pad << o.path() << (o.activeSelf() ? "" : " (inactive)") << " tag=" << o.tag << " layer=" << o.layer
       << " position=(" << p.x << "," << p.y << "," << p.z << ")\n";
    for (auto& b : o.behaviours()) {
        os << pad << "  " << b->typeInfo().name << (b->enabled() ? "" : " (disabled)") << "\n";
        for (const FieldInfo* f : b->typeInfo().allFields())
            os << pad << "    " << f->name << " = " << f->get(b.get()).toString() << "\n";
    }
    for (auto& c : o.childList())
        dumpObject(os, *c, depth + 1);
}

} // namespace

// ---- The runner

struct ScriptRunner::Capture {
    LogCapture log;
};

ScriptRunner::ScriptRunner(World& world) : world_(world) {
    frame = defaults().frame;
    screenshot = defaults().screenshot;
    place = defaults().place;
}

ScriptRunner::~ScriptRunner() = default;

ScriptRunner::Hooks& ScriptRunner::defaults() {
    static Hooks h;
    return h;
}

std::ostream& ScriptRunner::os() {
    return out ? *out : std::cout;
}

std::string ScriptRunner::check(std::string_view script) {
    std::vector<Command> cmds;
    std::string err;
    parseScript(script, cmds, &err);
    return err;
}

int ScriptRunner::runFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        os() << "ERROR line 0: cannot read the script " << file.string() << "\n";
        return 2;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return run(ss.str());
}

void ScriptRunner::runFrame() {
    if (frame) {
        frame(world_, frameTime); // the front end feeds its devices and the fingers
        return;
    }
    Fingers::of(world_).feed();
    world_.frame(frameTime);
}

namespace {

std::string metres(float d) {
    std::ostringstream os;
    os << std::fixed << std::setprecision(2) << d;
    return os.str();
}

std::string point(Vec3 p) {
    std::ostringstream os;
    os << std::fixed << std::setprecision(1) << "(" << p.x << ", " << p.y << ", " << p.z << ")";
    return os.str();
}

// The finger a tap uses, out of the way of the script's own finger ids.
constexpr std::int64_t kTapFinger = -1;

} // namespace

bool ScriptRunner::onScreen(Vec2 p, std::string* failure) {
    const Screen& s = world_.screen();
    if (p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(s.width) && p.y < static_cast<float>(s.height))
        return true;
    *failure = "(" + Value::of(p.x).toString() + ", " + Value::of(p.y).toString() + ") is off the " +
               std::to_string(s.width) + " x " + std::to_string(s.height) + " screen";
    return false;
}

bool ScriptRunner::screenPointOf(const std::string& ref, Vec2* out, std::string* failure) {
    Target t;
    if (!resolve(ref, t, failure)) return false;
    GameObject& o = *t.object;
    if (!o.activeInHierarchy()) {
        *failure = o.path() + " is inactive";
        return false;
    }
    if (auto* rt = o.get<RectTransform>()) {
        Rect r = rt->screenRect();
        *out = Vec2(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
        return onScreen(*out, failure);
    }
    // A world object where the player sees it: its collider's middle, else its origin.
    Camera* cam = Camera::active(world_);
    if (!cam) {
        *failure = "no active camera shows " + o.path();
        return false;
    }
    const Collider* c = o.get<Collider>();
    Vec3 at = c ? o.transform.transformPoint(c->center) : o.transform.position();
    Vec3 sp = cam->worldToScreenPoint(at);
    if (sp.z <= 0) {
        *failure = o.path() + " is behind the camera";
        return false;
    }
    *out = Vec2(sp.x, sp.y);
    if (onScreen(*out, failure)) return true;
    *failure = o.path() + " is off screen: " + *failure;
    return false;
}

bool ScriptRunner::tap(const Command& c, std::string* failure) {
    const auto& a = c.args;
    bool mouse = a.back().text == "mouse";
    Vec2 p;
    if (c.numbers.size() == 2) {
        p = Vec2(c.numbers[0], c.numbers[1]);
        if (!onScreen(p, failure)) return false;
    } else if (!screenPointOf(a[0].text, &p, failure)) {
        return false;
    }
    Input& in = world_.input();
    if (mouse) {
        in.setMousePosition(p);
        in.setMouseButton(0, true);
        runFrame();
        in.setMouseButton(0, false);
        runFrame();
        return true;
    }
    Fingers& f = Fingers::of(world_);
    f.down(kTapFinger, p);
    runFrame();
    f.up(kTapFinger, p);
    runFrame();
    return true;
}

bool ScriptRunner::touch(const Command& c, std::string* failure) {
    Fingers& f = Fingers::of(world_);
    const std::string& what = c.args[0].text;
    const std::int64_t id = c.count;
    const std::string finger = "finger " + std::to_string(id);
    if (what == "down" && f.isDown(id)) {
        *failure = finger + " is already down";
        return false;
    }
    if (what != "down" && !f.isDown(id)) {
        *failure = finger + " is not down";
        return false;
    }
    if (what == "up") {
        f.up(id, f.position(id));
        return true;
    }
    Vec2 p(c.numbers[0], c.numbers[1]);
    if (!onScreen(p, failure)) return false;
    if (what == "down")
        f.down(id, p);
    else
        f.move(id, p);
    return true;
}

bool ScriptRunner::walkTo(const Command& c, std::string* failure) {
    Target t;
    if (!resolve(c.args[0].text, t, failure)) return false;
    Ref<GameObject> target(t.object);
    Vec3 goal = t.object->transform.position();
    const float within = c.numbers[0];
    Steering steering(world_);
    const double start = world_.time().unscaledTime;
    for (;;) {
        if (target) goal = target->transform.position(); // it may move, or go and leave its place
        Steering::State state = steering.step(goal, within);
        if (state == Steering::State::Arrived) break;
        if (state == Steering::State::NoPlayer) {
            steering.release();
            *failure = "no object tagged \"Player\" and no driven car to steer";
            return false;
        }
        if (world_.time().unscaledTime - start + 1e-6 >= c.seconds) {
            steering.release();
            *failure = metres(steering.distanceLeft()) + " m left after " + Value::of(c.seconds).toString() +
                       " s (" + steering.mover() + " at " + point(steering.position()) + ", the goal at " +
                       point(goal) + ")";
            return false;
        }
        runFrame();
        steering.observe();
    }
    steering.release();
    log("walkto ", c.args[0].text, ": ", metres(steering.distanceLeft()), " m from it after ",
        Value::of(static_cast<float>(world_.time().unscaledTime - start)).toString(), " s");
    return true;
}

int ScriptRunner::run(std::string_view script) {
    std::vector<Command> cmds;
    std::string err;
    if (!parseScript(script, cmds, &err)) {
        os() << "ERROR " << err << "\n";
        return 2;
    }
    capture_ = std::make_unique<Capture>();
    logCursor_ = 0;
    for (const Command& c : cmds) {
        std::string failure;
        if (!execute(c, &failure)) {
            os() << "FAIL line " << c.line << ": " << c.source << ": " << failure << "\n";
            os().flush();
            capture_.reset();
            return 1;
        }
    }
    os() << "PASS: " << cmds.size() << " commands\n";
    os().flush();
    capture_.reset();
    return 0;
}

bool ScriptRunner::resolve(const std::string& ref, Target& out, std::string* error) const {
    out = {};
    std::size_t i = 0;
    auto readUntil = [&](const char* stops) {
        std::size_t start = i;
        while (i < ref.size() && !std::strchr(stops, ref[i]))
            ++i;
        return ref.substr(start, i - start);
    };
    if (ref[0] == '/') {
        std::string path = readUntil(">");
        out.object = world_.findPath(path);
        if (!out.object || out.object->isDestroyed()) {
            *error = "no object at " + path;
            return false;
        }
    } else if (ref.rfind("name:", 0) == 0 || ref.rfind("tag:", 0) == 0) {
        bool byName = ref[0] == 'n';
        i = byName ? 5 : 4;
        std::string key = readUntil(">");
        out.object = byName ? world_.findByName(key) : world_.findWithTag(key);
        if (!out.object) {
            *error = std::string("no active object ") + (byName ? "named \"" : "tagged \"") + key + "\"";
            return false;
        }
    } else {
        std::string type = readUntil(".>[");
        const TypeInfo* t = TypeInfo::find(type);
        if (!t) {
            *error = "no behaviour type named " + type;
            return false;
        }
        out.behaviour = firstOfType(world_, *t);
        if (!out.behaviour) {
            *error = "no " + type + " in the scene";
            return false;
        }
        out.object = &out.behaviour->gameObject();
    }
    while (i < ref.size()) {
        char c = ref[i++];
        if (c == '>') {
            std::string type = readUntil(".>");
            const TypeInfo* t = TypeInfo::find(type);
            if (!t) {
                *error = "no behaviour type named " + type;
                return false;
            }
            Behaviour* b = out.object->getByType(*t);
            if (!b) {
                *error = out.object->path() + " has no " + type;
                return false;
            }
            out.behaviour = b;
            continue;
        }
        if (c != '.') {
            *error = "malformed reference \"" + ref + "\"";
            return false;
        }
        std::string field = readUntil(".>");
        std::vector<Step> steps;
        if (!parsePath(field, steps)) {
            *error = "malformed field \"" + field + "\"";
            return false;
        }
        Behaviour* b = out.behaviour;
        if (!b)
            for (auto& x : out.object->behaviours())
                if (x->typeInfo().field(steps[0].name)) {
                    b = x.get();
                    break;
                }
        const FieldInfo* f = b ? b->typeInfo().field(steps[0].name) : nullptr;
        if (!f) {
            *error = (b ? b->typeInfo().name : out.object->path()) + " has no field " + steps[0].name;
            return false;
        }
        Value root = f->get(b);
        Value* v = nullptr;
        const TypeDesc* type = nullptr;
        if (!navigate(root, f->type, steps, 1, &v, &type, error)) {
            *error = b->typeInfo().name + "." + field + ": " + *error;
            return false;
        }
        std::string name = b->typeInfo().name + "." + field;
        if (v->kind == Kind::Object) {
            if (!v->obj) {
                *error = name + " is null";
                return false;
            }
            out.object = v->obj;
            out.behaviour = nullptr;
        } else if (v->kind == Kind::Behaviour) {
            if (!v->beh) {
                *error = name + " is null";
                return false;
            }
            out.behaviour = v->beh;
            out.object = &v->beh->gameObject();
        } else {
            *error = name + " is a " + std::string(kindName(v->kind)) + ", not a reference";
            return false;
        }
    }
    return true;
}

namespace {

// A script value as a field of this type would hold it; references are resolved through `res`.
template <class Resolve>
bool tokenToValue(const std::string& text, bool quoted, const TypeDesc& type, Value& out, std::string* error,
                  const Resolve& res) {
    std::vector<float> nums;
    switch (type.kind) {
    case Kind::Bool:
        if (text != "true" && text != "false") break;
        out = Value::of(text == "true");
        return true;
    case Kind::Int: {
        int i;
        if (!toInt(text, &i)) break;
        out = Value::of(i);
        return true;
    }
    case Kind::Float: {
        float f;
        if (!toFloat(text, &f)) break;
        out = Value::of(f);
        return true;
    }
    case Kind::String:
        out = Value::of(text);
        return true;
    case Kind::Vec3:
        if (!parseNumbers(text, nums) || nums.size() != 3) break;
        out = Value::of(Vec3(nums[0], nums[1], nums[2]));
        return true;
    case Kind::Quat:
        if (!parseNumbers(text, nums) || (nums.size() != 3 && nums.size() != 4)) break;
        out = Value::of(nums.size() == 3 ? quatFromEuler(Vec3(nums[0], nums[1], nums[2]))
                                         : Quat(nums[3], nums[0], nums[1], nums[2]));
        return true;
    case Kind::Colour:
        if (!parseNumbers(text, nums) || (nums.size() != 3 && nums.size() != 4)) break;
        out = Value::of(Colour{nums[0], nums[1], nums[2], nums.size() == 4 ? nums[3] : 1.0f});
        return true;
    case Kind::Enum: {
        const auto& names = *type.enumNames;
        int i = -1;
        if (!toInt(text, &i)) {
            auto it = std::find(names.begin(), names.end(), text);
            i = it == names.end() ? -1 : static_cast<int>(it - names.begin());
        }
        if (i < 0 || i >= static_cast<int>(names.size())) {
            *error = "no enumeration value \"" + text + "\"";
            return false;
        }
        out = Value::ofEnum(i, names[static_cast<std::size_t>(i)]);
        return true;
    }
    case Kind::Object:
    case Kind::Behaviour: {
        out = Value();
        out.kind = type.kind;
        if (text == "null" && !quoted) return true;
        GameObject* o = nullptr;
        Behaviour* b = nullptr;
        if (!res(text, &o, &b, error)) return false;
        if (type.kind == Kind::Object) {
            out.obj = o;
            return true;
        }
        out.beh = b && b->typeInfo().isA(*type.behaviourType) ? b : type.findOn(*o);
        if (!out.beh) {
            *error = o->path() + " has no " + type.behaviourType->name;
            return false;
        }
        return true;
    }
    case Kind::Template:
    case Kind::Sound:
    case Kind::AnimClip:
        out = Value();
        out.kind = type.kind;
        if (text != "null" || quoted) out.s = text;
        return true;
    case Kind::List: {
        if (text.size() < 2 || text.front() != '[' || text.back() != ']') break;
        out = Value::list({});
        for (auto& part : splitTop(std::string_view(text).substr(1, text.size() - 2))) {
            bool q = part.size() >= 2 && part.front() == '"' && part.back() == '"';
            Value el;
            if (!tokenToValue(q ? part.substr(1, part.size() - 2) : part, q, *type.element, el, error, res))
                return false;
            out.items.push_back(std::move(el));
        }
        return true;
    }
    default:
        break;
    }
    if (error->empty()) *error = "\"" + text + "\" is not a " + type.name();
    return false;
}

bool near(float a, float b) {
    return std::abs(a - b) <= 0.001f;
}

// Compares a field's value with an expected one of the same type.
bool compare(const Value& a, const Value& e, const TypeDesc& type, const std::string& op,
             std::string* error) {
    auto ordered = [&](float x, float y, bool exactEq) {
        bool eq = exactEq ? x == y : near(x, y);
        if (op == "=") return eq;
        if (op == "!=") return !eq;
        if (op == "<") return x < y && !eq;
        if (op == "<=") return x < y || eq;
        if (op == ">") return x > y && !eq;
        return x > y || eq;
    };
    auto equality = [&](bool eq) {
        if (op == "=") return eq;
        if (op == "!=") return !eq;
        *error = "only = and != compare a " + type.name();
        return false;
    };
    switch (type.kind) {
    case Kind::Int:
        return ordered(static_cast<float>(a.i), static_cast<float>(e.i), true);
    case Kind::Float:
        return ordered(a.f, e.f, false);
    case Kind::Enum:
        return ordered(static_cast<float>(a.i), static_cast<float>(e.i), true);
    case Kind::Bool:
        return equality(a.b == e.b);
    case Kind::String:
    case Kind::Template:
    case Kind::Sound:
    case Kind::AnimClip:
        return equality(a.s == e.s);
    case Kind::Vec3:
        return equality(near(a.v.x, e.v.x) && near(a.v.y, e.v.y) && near(a.v.z, e.v.z));
    case Kind::Colour:
        return equality(near(a.v.x, e.v.x) && near(a.v.y, e.v.y) && near(a.v.z, e.v.z) && near(a.v.w, e.v.w));
    case Kind::Quat:
        return equality(std::abs(glm::dot(a.quat(), e.quat())) >= 0.9999f);
    case Kind::Object:
        return equality(a.obj == e.obj);
    case Kind::Behaviour:
        return equality(a.beh == e.beh);
    case Kind::List: {
        bool eq = a.items.size() == e.items.size();
        for (std::size_t k = 0; eq && k < a.items.size(); ++k) {
            std::string sub;
            eq = compare(a.items[k], e.items[k], *type.element, "=", &sub);
        }
        return equality(eq);
    }
    default:
        *error = "a " + type.name() + " cannot be compared";
        return false;
    }
}

} // namespace

struct ScriptRunner::FieldSpot {
    Behaviour* behaviour = nullptr;
    const FieldInfo* field = nullptr;
    Value root;             // the field's whole value
    Value* value = nullptr; // the part the path names, inside root
    const TypeDesc* type = nullptr;
};

bool ScriptRunner::findField(const std::string& s, FieldSpot& spot, std::string* error) const {
    std::vector<std::size_t> dots;
    int depth = 0;
    for (std::size_t k = 0; k < s.size(); ++k) {
        if (s[k] == '[') ++depth;
        if (s[k] == ']') --depth;
        if (s[k] == '.' && depth == 0) dots.push_back(k);
    }
    std::string firstError;
    for (auto it = dots.rbegin(); it != dots.rend(); ++it) {
        std::vector<Step> steps;
        if (!parsePath(s.substr(*it + 1), steps)) continue;
        Target tt;
        std::string rerr;
        if (!resolve(s.substr(0, *it), tt, &rerr)) {
            if (firstError.empty()) firstError = rerr;
            continue;
        }
        Behaviour* b = tt.behaviour;
        if (!b)
            for (auto& x : tt.object->behaviours())
                if (x->typeInfo().field(steps[0].name)) {
                    b = x.get();
                    break;
                }
        const FieldInfo* f = b ? b->typeInfo().field(steps[0].name) : nullptr;
        if (!f) {
            if (firstError.empty())
                firstError = (b ? b->typeInfo().name : tt.object->path()) + " has no field " + steps[0].name;
            continue;
        }
        spot.behaviour = b;
        spot.field = f;
        spot.root = f->get(b);
        return navigate(spot.root, f->type, steps, 1, &spot.value, &spot.type, error);
    }
    *error = firstError.empty() ? "no such field" : firstError;
    return false;
}

bool ScriptRunner::parseValue(const std::string& text, bool quoted, const TypeDesc& type, Value& out,
                              std::string* error) const {
    auto res = [&](const std::string& r, GameObject** o, Behaviour** bb, std::string* er) {
        Target x;
        if (!resolve(r, x, er)) return false;
        *o = x.object;
        *bb = x.behaviour;
        return true;
    };
    return tokenToValue(text, quoted, type, out, error, res);
}

bool ScriptRunner::holds(const Expectation& e, std::string* found) {
    using T = Expectation::Type;
    Target t;
    std::string err;
    switch (e.type) {
    case T::Log:
    case T::NoLog: {
        auto lines = capture_->log.lines();
        bool seen = false;
        for (std::size_t k = std::min(logCursor_, lines.size()); k < lines.size() && !seen; ++k)
            seen = lines[k].find(e.text) != std::string::npos;
        if (e.type == T::Log) {
            if (seen)
                logCursor_ = lines.size();
            else
                *found = "no log line since the previous expect log contains it";
            return seen;
        }
        if (seen) *found = "a log line contains it";
        return !seen;
    }
    case T::Active:
        if (!resolve(e.ref, t, found)) return false;
        if (t.object->activeInHierarchy() == e.flag) return true;
        *found = std::string("it is ") + (t.object->activeInHierarchy() ? "active" : "inactive") +
                 (t.object->activeSelf() && !t.object->activeInHierarchy() ? " (a parent is inactive)" : "");
        return false;
    case T::Text: {
        if (!resolve(e.ref, t, found)) return false;
        Text* label = t.object->get<Text>();
        if (!label)
            for (auto& c : t.object->childList())
                if ((label = c->get<Text>())) break;
        if (!label) label = t.object->getInChildren<Text>(true);
        if (!label) {
            *found = t.object->path() + " has no label";
            return false;
        }
        if (label->text == e.text || label->plainText() == e.text) return true;
        *found = "the text is \"" + label->text + "\"";
        return false;
    }
    case T::Value: {
        FieldSpot spot;
        if (!findField(e.ref, spot, found)) return false;
        Value want;
        if (!parseValue(e.value.text, e.value.quoted, *spot.type, want, found)) return false;
        std::string cerr;
        if (compare(*spot.value, want, *spot.type, e.op, &cerr)) return true;
        *found = cerr.empty() ? "found " + spot.value->toString() : cerr;
        return false;
    }
    case T::StoreInt: {
        SettingsStore& st = world_.store();
        if (!st.hasKey(e.text)) {
            *found = "the key is absent";
            return false;
        }
        int v = st.getInt(e.text);
        if (v == e.i) return true;
        *found = "found " + std::to_string(v);
        return false;
    }
    case T::StoreString: {
        SettingsStore& st = world_.store();
        if (!st.hasKey(e.text)) {
            *found = "the key is absent";
            return false;
        }
        std::string v = st.getString(e.text);
        if (v == e.value.text) return true;
        *found = "found \"" + v + "\"";
        return false;
    }
    case T::StoreAbsent:
        if (!world_.store().hasKey(e.text)) return true;
        *found = "the key is present";
        return false;
    case T::Scene:
        if (world_.sceneName == e.text) return true;
        *found = "the scene is \"" + world_.sceneName + "\"";
        return false;
    case T::TimeScale:
        if (near(world_.time().timeScale, e.a)) return true;
        *found = "the time scale is " + Value::of(world_.time().timeScale).toString();
        return false;
    case T::Exists:
        if (resolve(e.ref, t, &err)) return true;
        *found = err;
        return false;
    case T::Missing:
        if (!resolve(e.ref, t, &err)) return true;
        *found = "it exists: " + t.object->path();
        return false;
    case T::Travelled: {
        if (!resolve(e.ref, t, found)) return false;
        auto it = marks_.find(t.object);
        if (it == marks_.end() || !it->second.first) {
            *found = "it was never marked";
            return false;
        }
        Vec3 d = t.object->transform.position() - it->second.second;
        float dist = std::sqrt(d.x * d.x + d.z * d.z);
        if (std::abs(dist - e.a) <= e.b) return true;
        *found = "it travelled " + Value::of(dist).toString();
        return false;
    }
    }
    return false;
}

bool ScriptRunner::execute(const Command& c, std::string* failure) {
    const std::string& cmd = c.name;
    const auto& a = c.args;
    Input& in = world_.input();
    Target t;
    if (cmd == "load") {
        if (!SceneManager::of(world_).loadScene(world_, a[0].text)) {
            const auto& errs = SceneManager::of(world_).errors();
            *failure = errs.empty() ? "the scene did not load" : errs.front();
            return false;
        }
        return true;
    }
    if (cmd == "frames") {
        for (int k = 0; k < c.count; ++k)
            runFrame();
        return true;
    }
    if (cmd == "wait") {
        double start = world_.time().unscaledTime;
        while (world_.time().unscaledTime - start + 1e-6 < c.seconds)
            runFrame();
        return true;
    }
    if (cmd == "waitfor") {
        double start = world_.time().unscaledTime;
        for (;;) {
            std::string found;
            if (holds(c.expect, &found)) return true;
            if (world_.time().unscaledTime - start + 1e-6 >= c.seconds) {
                *failure = found + " (after waiting " + Value::of(c.seconds).toString() + " s)";
                return false;
            }
            runFrame();
        }
    }
    if (cmd == "expect") return holds(c.expect, failure);
    if (cmd == "tap") return tap(c, failure);
    if (cmd == "touch") return touch(c, failure);
    if (cmd == "walkto") return walkTo(c, failure);
    if (cmd == "key") {
        const std::string& what = a[0].text;
        if (what == "tap") {
            in.setKey(a[1].text, true);
            runFrame();
            in.setKey(a[1].text, false);
        } else {
            in.setKey(a[1].text, what == "down");
        }
        return true;
    }
    if (cmd == "axis") {
        float v = 0;
        toFloat(a[1].text, &v);
        in.setAxis(a[0].text, v);
        return true;
    }
    if (cmd == "button") {
        in.setButton(a[0].text, a[1].text == "down");
        return true;
    }
    if (cmd == "click" || cmd == "press" || cmd == "release") {
        if (!resolve(a[0].text, t, failure)) return false;
        if (!t.object->activeInHierarchy()) {
            *failure = t.object->path() + " is inactive";
            return false;
        }
        Button* b = t.object->get<Button>();
        if (!b) {
            *failure = t.object->path() + " is not a button";
            return false;
        }
        if (cmd != "release" && !b->usable()) {
            *failure =
                t.object->path() + (b->enabled() ? " is not interactable" : " has its button disabled");
            return false;
        }
        if (cmd == "click")
            UiEventSystem::of(world_).click(*b);
        else if (cmd == "press")
            b->pointerDown();
        else
            b->pointerUp();
        return true;
    }
    if (cmd == "call") {
        if (!resolve(a[0].text, t, failure)) return false;
        std::vector<Value> args;
        for (std::size_t k = 2; k < a.size(); ++k) {
            const Token& tok = a[k];
            std::vector<float> nums;
            int i;
            float f;
            Target arg;
            std::string ignored;
            if (tok.quoted)
                args.push_back(Value::of(tok.text));
            else if (tok.text == "true" || tok.text == "false")
                args.push_back(Value::of(tok.text == "true"));
            else if (toInt(tok.text, &i))
                args.push_back(Value::of(i));
            else if (toFloat(tok.text, &f))
                args.push_back(Value::of(f));
            else if (parseNumbers(tok.text, nums) && nums.size() == 3)
                args.push_back(Value::of(Vec3(nums[0], nums[1], nums[2])));
            else if (tok.text == "null")
                args.push_back(Value::of(static_cast<GameObject*>(nullptr)));
            else if (validRef(tok.text) && resolve(tok.text, arg, &ignored))
                args.push_back(Value::of(arg.object));
            else
                args.push_back(Value::of(tok.text));
        }
        const std::string& method = a[1].text;
        if (t.behaviour) {
            const MethodInfo* m = t.behaviour->typeInfo().findMethod(method, args);
            if (!m) {
                *failure = t.behaviour->typeInfo().name + " has no method " + method + " taking " +
                           std::to_string(args.size()) + " argument(s) of those kinds";
                return false;
            }
            m->call(*t.behaviour, args);
            return true;
        }
        return callOn(*t.object, method, args, {}, failure);
    }
    if (cmd == "set") {
        FieldSpot spot;
        if (!findField(a[0].text, spot, failure)) return false;
        Value nv;
        if (!parseValue(a[1].text, a[1].quoted, *spot.type, nv, failure)) return false;
        *spot.value = std::move(nv);
        return spot.field->set(spot.behaviour, spot.root, failure);
    }
    if (cmd == "move" || cmd == "place") {
        if (!resolve(a[0].text, t, failure)) return false;
        Vec3 p;
        if (cmd == "move") {
            toFloat(a[1].text, &p.x);
            toFloat(a[2].text, &p.y);
            toFloat(a[3].text, &p.z);
        } else {
            Target to;
            if (!resolve(a[2].text, to, failure)) return false;
            p = to.object->transform.position();
        }
        t.object->transform.setPosition(p);
        if (place) place(*t.object, p);
        return true;
    }
    if (cmd == "mark") {
        if (!resolve(a[0].text, t, failure)) return false;
        marks_[t.object] = {Ref<GameObject>(t.object), t.object->transform.position()};
        return true;
    }
    if (cmd == "timescale") {
        world_.setTimeScale(c.seconds);
        return true;
    }
    if (cmd == "store") {
        SettingsStore& st = world_.store();
        const std::string& what = a[0].text;
        if (what == "clear")
            st.deleteAll();
        else if (what == "delete")
            st.deleteKey(a[1].text);
        else if (what == "int")
            st.setInt(a[1].text, c.count);
        else
            st.setString(a[1].text, a[2].text);
        return true;
    }
    if (cmd == "dump") {
        if (!resolve(a[0].text, t, failure)) return false;
        dumpObject(os(), *t.object, 0);
        return true;
    }
    if (cmd == "screenshot") {
        if (!screenshot) {
            *failure = "screenshots need a renderer; this is a headless run";
            return false;
        }
        std::string err;
        if (!screenshot(world_, a[0].text, &err)) {
            *failure = err.empty() ? "the screenshot was not written" : err;
            return false;
        }
        return true;
    }
    *failure = "unknown command";
    return false;
}

} // namespace ape
