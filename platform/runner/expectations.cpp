// Expectations: what `expect` and `waitfor` test, read from the script and checked in the scene.
#include "platform/log/log.hpp"
#include "platform/runner/resolver.hpp"
#include "platform/runner/script.hpp"
#include "platform/store/settings_store.hpp"
#include "platform/ui/ui.hpp"

#include <algorithm>
#include <cmath>

namespace ape {

using namespace script;

namespace {

const char* const kOps[] = {"=", "!=", "<", "<=", ">", ">="};

// The tolerance is absolute and inclusive: 1.0005 matches 1.0, 1.002 does not. From 16384 upwards
// neighbouring floats lie more than 0.001 apart, so there only identical values match.
bool near(float a, float b) {
    return std::abs(a - b) <= 0.001f;
}

// Compares a field's value with an expected one of the same type.
bool compare(const Value& a, const Value& e, const TypeDesc& type, const std::string& op,
             std::string* error) {
    // With exactEq false, values within the tolerance count as equal for the ordering operators
    // too: 0.9995 against 1.0 fails "<" but passes "<=". The last return handles ">=", since an
    // operator written in the script must be one of kOps.
    auto ordered = [&](float x, float y, bool exactEq) {
        bool eq = exactEq ? x == y : near(x, y);
        if (op == "=") return eq;
        if (op == "!=") return !eq;
        if (op == "<") return x < y && !eq;
        if (op == "<=") return x < y || eq;
        if (op == ">") return x > y && !eq;
        return x > y || eq;
    };
    // For types without an order. An ordering operator yields false and a message, which the
    // caller reports instead of the value it found.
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
        // Enums are ordered by index, and a name in the script gets its index from its position in
        // enumNames, so "<" follows the order of that list.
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
        // q and -q are the same rotation, hence the absolute value. For unit quaternions a dot
        // product of 0.9999 allows a difference of about 1.6 degrees, since the angle is twice the
        // arc cosine.
        return equality(std::abs(glm::dot(a.quat(), e.quat())) >= 0.9999f);
    case Kind::Object:
        return equality(a.obj == e.obj);
    case Kind::Behaviour:
        return equality(a.beh == e.beh);
    case Kind::List: {
        bool eq = a.items.size() == e.items.size();
        // Elements are tested with "=" whatever the operator is, and op is applied once to the
        // combined result. So "!=" holds as soon as the sizes or one pair of elements differ.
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

namespace script {

// Reads the tokens from `from` up to but not including `to`. It checks form only: no object is
// looked up here, so a reference to something that does not exist yet still parses and is resolved
// each time holds() runs. When it returns false, e may already be partly filled.
bool parseExpectation(const std::vector<Token>& t, std::size_t from, std::size_t to,
                      ScriptRunner::Expectation& e, std::string* error) {
    using E = ScriptRunner::Expectation;
    // The empty range has to leave here, because n below is unsigned and to - from - 1 would wrap
    // round to a huge count.
    if (from >= to) {
        *error = "expectation missing";
        return false;
    }
    const std::string& kind = t[from].text;
    std::size_t n = to - from - 1; // arguments after the kind
    auto arg = [&](std::size_t k) -> const Token& { return t[from + 1 + k]; };
    // arg() does not check its index, so need() comes first in each condition and short-circuiting
    // keeps needRef() and later reads within the arguments.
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
    // Stored before the kind is examined, so an expectation that fails to parse still carries its
    // source text.
    e.source = written(t, from, to);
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
        // Without this check a typing mistake such as "ture" would be stored as false by the
        // comparison below.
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
        // holds() cuts this text at a dot into a reference and a field, so one without a dot could
        // never be found.
        if (e.ref.find('.') == std::string::npos || !validRef(e.ref)) {
            *error = "expected REF.FIELD, found \"" + e.ref + "\"";
            return false;
        }
        // With only two arguments e.op keeps the value it had when e was passed in.
        if (n == 3) {
            e.op = arg(1).text;
            if (std::find(std::begin(kOps), std::end(kOps), e.op) == std::end(kOps)) {
                *error = "unknown comparison \"" + e.op + "\"";
                return false;
            }
        }
        // The last argument is the value in both forms: arg(1) of two, arg(2) of three. The whole
        // token is kept because its conversion waits until the field's type is known, and then
        // depends on whether it was quoted.
        e.value = arg(n - 1);
        return finiteValue(e.value, error);
    }
    if (kind == "store") {
        // The n >= 1 tests guard arg(0), so a bare "store" falls through to the general message at
        // the end of this block.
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
            // e.text already holds the key, so the expected string travels in e.value.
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
        // e.a is the distance and e.b the tolerance allowed on either side of it.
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

} // namespace script

// Tests the expectation once against the scene as it is now. On failure *found says what was there
// instead. A Log expectation that succeeds also moves logCursor_, so asking twice can give
// different answers.
bool ScriptRunner::holds(const Expectation& e, std::string* found) {
    using T = Expectation::Type;
    Resolver resolver(world_);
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
        // A reference that does not resolve fails the expectation even when it asks for false.
        if (!resolver.resolve(e.ref, t, found)) return false;
        if (t.object->activeInHierarchy() == e.flag) return true;
        *found = std::string("it is ") + (t.object->activeInHierarchy() ? "active" : "inactive") +
                 (t.object->activeSelf() && !t.object->activeInHierarchy() ? " (a parent is inactive)" : "");
        return false;
    case T::Text: {
        if (!resolver.resolve(e.ref, t, found)) return false;
        Text* label = t.object->get<Text>();
        // The object's own label wins, then that of the first direct child that has one. The loop
        // leaves label null when no child does, which lets the wider search run.
        if (!label)
            for (auto& c : t.object->childList())
                if ((label = c->get<Text>())) break;
        if (!label) label = t.object->getInChildren<Text>(true);
        if (!label) {
            *found = t.object->path() + " has no label";
            return false;
        }
        // Either form of the text may be given in the script: the raw one or the result of
        // plainText().
        if (label->text == e.text || label->plainText() == e.text) return true;
        *found = "the text is \"" + label->text + "\"";
        return false;
    }
    case T::Value: {
        FieldSpot spot;
        // The field is found first because its type decides how the expected token is read. For
        // example, 3 becomes an int or a float to match the field.
        if (!resolver.findField(e.ref, spot, found)) return false;
        Value want;
        if (!resolver.parseValue(e.value.text, e.value.quoted, *spot.type, want, found)) return false;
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
        if (resolver.resolve(e.ref, t, &err)) return true;
        *found = err;
        return false;
    case T::Missing:
        // Each way of failing to resolve counts as missing, including a null field along the
        // reference, and the reason in err is dropped.
        if (!resolver.resolve(e.ref, t, &err)) return true;
        *found = "it exists: " + t.object->path();
        return false;
    case T::Travelled: {
        if (!resolver.resolve(e.ref, t, found)) return false;
        auto it = marks_.find(t.object);
        // The mark holds a flag and a position, and both the entry and a true flag are needed
        // before a distance can be measured.
        if (it == marks_.end() || !it->second.first) {
            *found = "it was never marked";
            return false;
        }
        Vec3 d = t.object->transform.position() - it->second.second;
        // Height is left out, and the distance is the straight line from the mark, not the length
        // of the route. Moving from (0, 0, 0) to (3, 5, 4) gives 5, and coming back to the mark
        // gives 0.
        float dist = std::sqrt(d.x * d.x + d.z * d.z);
        if (std::abs(dist - e.a) <= e.b) return true;
        *found = "it travelled " + Value::of(dist).toString();
        return false;
    }
    }
    return false;
}

} // namespace ape
