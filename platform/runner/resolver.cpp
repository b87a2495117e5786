/*
 * Turns the text of script references and values into scene objects, behaviours, fields and typed
 * values. A reference is walked from left to right: its start picks an object or behaviour, and
 * each later step either selects a behaviour on the current object or follows a field that holds a
 * reference. Field lookup splits its text into such a reference and a path inside the field, and
 * follows that path through a Value read from the behaviour. Value parsing is driven by the target
 * type and comes back to the same reference walk for objects and behaviours. Failures return false
 * and leave a message for the caller.
 */
#include "platform/runner/resolver.hpp"

#include "platform/runner/syntax.hpp"

#include <algorithm>
#include <cstring>

namespace ape::script {

namespace {

// ---- Field paths: "field", "list[2]", "record.sub", "list[1].sub"

struct Step {
    std::string name; // empty for a bare index
    // -1 marks a step that goes by name; navigate() treats zero and above as a list position.
    int index = -1;
};

// Names and indices become separate steps: "list[1].sub" gives the name list, the index 1 and the
// name sub. On failure out may hold the steps read so far.
bool parsePath(const std::string& path, std::vector<Step>& out) {
    out.clear();
    std::size_t i = 0;
    while (i < path.size()) {
        Step s;
        while (i < path.size() && path[i] != '.' && path[i] != '[')
            s.name += path[i++];
        // The first step has to be a name, because callers look up steps[0].name as the
        // behaviour's field.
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
    // Callers pass 1 for `from`, as step 0 has already chosen the field. With no further steps the
    // result is root itself. The result points into root, so root must outlive it.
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
        // keys and items run in parallel: the position of the name in keys selects the item. The
        // record type must know the name as well, since it supplies the type for the next step.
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

// What findFirstOfType returns takes precedence; the walk over the whole scene runs only when that
// finds nothing.
Behaviour* firstOfType(const World& w, const TypeInfo& t) {
    if (Behaviour* b = w.findFirstOfType(t)) return b;
    // Inactive objects too, so that hidden panels can be named by type.
    std::vector<GameObject*> stack;
    // Roots and children are pushed in reverse so that they are popped in their listed order. With
    // roots A and B, and C and D under A, the visit goes A, C, D, B.
    for (auto it = w.roots().rbegin(); it != w.roots().rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // Skipping a destroyed object also skips everything below it, as its children are not
        // pushed.
        if (o->isDestroyed()) continue;
        if (Behaviour* b = o->getByType(t)) return b;
        for (auto it = o->childList().rbegin(); it != o->childList().rend(); ++it)
            stack.push_back(it->get());
    }
    return nullptr;
}

// A script value as a field of this type would hold it; references are resolved through `res`.
template <class Resolve>
bool tokenToValue(const std::string& text, bool quoted, const TypeDesc& type, Value& out, std::string* error,
                  const Resolve& res) {
    std::vector<float> nums;
    // A case that breaks out gets the general "is not a" message at the end; one with a more exact
    // reason sets its own and returns.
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
        // Three numbers are Euler angles. Four are x, y, z, w, while the constructor takes w
        // first, so 0, 0, 0, 1 becomes Quat(1, 0, 0, 0), which is no rotation.
        out = Value::of(nums.size() == 3 ? quatFromEuler(Vec3(nums[0], nums[1], nums[2]))
                                         : Quat(nums[3], nums[0], nums[1], nums[2]));
        return true;
    case Kind::Colour:
        if (!parseNumbers(text, nums) || (nums.size() != 3 && nums.size() != 4)) break;
        // Alpha is 1 when only three numbers are given.
        out = Value::of(Colour{nums[0], nums[1], nums[2], nums.size() == 4 ? nums[3] : 1.0f});
        return true;
    case Kind::Enum: {
        const auto& names = *type.enumNames;
        int i = -1;
        // A number is taken as an index before names are tried. With the names Idle and Run, both
        // "Run" and "1" give 1, while "2" and an unknown name fail the range check below.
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
        // A bare null keeps the kind set above, so the value still has its type. In quotes, the
        // word is looked up as a reference instead.
        if (text == "null" && !quoted) return true;
        GameObject* o = nullptr;
        Behaviour* b = nullptr;
        if (!res(text, &o, &b, error)) return false;
        if (type.kind == Kind::Object) {
            out.obj = o;
            return true;
        }
        // The behaviour named by the reference is used if its type fits; otherwise the object is
        // searched for one that does. So a plain object path can fill a behaviour field.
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
        // Only a bare null leaves the name unset; in quotes it is an ordinary name.
        if (text != "null" || quoted) out.s = text;
        return true;
    case Kind::List: {
        // The size test comes first because front() and back() need a non-empty string, and size()
        // - 2 below must not wrap.
        if (text.size() < 2 || text.front() != '[' || text.back() != ']') break;
        out = Value::list({});
        for (auto& part : splitTop(std::string_view(text).substr(1, text.size() - 2))) {
            // Each element has its own quotes, which are stripped here and passed on as a flag, so
            // null and "null" stay distinct inside a list. The recursion handles nested lists, and
            // one bad element fails the whole list.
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

// The behaviour a reference names, else the first on its object that has the field.
Behaviour* behaviourWith(const Target& t, const std::string& field) {
    // Returned without checking that it has the field, so a reference that names a behaviour does
    // not slip over to another one on the same object. Callers therefore look the field up again.
    if (t.behaviour) return t.behaviour;
    for (auto& x : t.object->behaviours())
        if (x->typeInfo().field(field)) return x.get();
    return nullptr;
}

} // namespace

// After the start and after each step, out.object is set, while out.behaviour is set only if the
// last step named or reached a behaviour. "Menu.panel>Label" finds a Menu, moves to what its panel
// field refers to, then picks the Label there. On failure out may hold a target from partway
// along.
bool Resolver::resolve(const std::string& ref, Target& out, std::string* error) const {
    out = {};
    std::size_t i = 0;
    auto readUntil = [&](const char* stops) {
        std::size_t start = i;
        while (i < ref.size() && !std::strchr(stops, ref[i]))
            ++i;
        return ref.substr(start, i - start);
    };
    if (ref[0] == '/') {
        // Only ">" ends a path, name or tag, so a dot stays part of it: "/Root/a.b" is looked up
        // whole.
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
        // "[" ends the type name, yet the loop below accepts only ">" and ".", so an index
        // straight after a type is reported as malformed.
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
        // The text stops at the next dot, so here it is one field name with its indices, such as
        // "panels[1]". Its value must be a reference before the walk can go on.
        std::string field = readUntil(".>");
        std::vector<Step> steps;
        if (!parsePath(field, steps)) {
            *error = "malformed field \"" + field + "\"";
            return false;
        }
        Behaviour* b = behaviourWith(out, steps[0].name);
        const FieldInfo* f = b ? b->typeInfo().field(steps[0].name) : nullptr;
        if (!f) {
            *error = (b ? b->typeInfo().name : out.object->path()) + " has no field " + steps[0].name;
            return false;
        }
        Value root = f->get(b);
        Value* v = nullptr;
        const TypeDesc* type = nullptr;
        // navigate() does not know which field it started from, so the behaviour and field names
        // are put in front of its message.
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
            // Cleared so that a following field is searched on the new object and not on the
            // behaviour just left.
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

// Tries each dot as the border between reference and field, from the last to the first, so the
// longest reference wins. For "Menu.stats.hp" with stats a record, "Menu.stats" fails as a
// reference, then "Menu" with the path "stats.hp" succeeds.
bool Resolver::findField(const std::string& s, FieldSpot& spot, std::string* error) const {
    std::vector<std::size_t> dots;
    int depth = 0;
    for (std::size_t k = 0; k < s.size(); ++k) {
        // Dots inside brackets are not borders.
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
            // The message kept is the one from the longest reference that could be tried, not from
            // the shorter ones after it.
            if (firstError.empty()) firstError = rerr;
            continue;
        }
        Behaviour* b = behaviourWith(tt, steps[0].name);
        const FieldInfo* f = b ? b->typeInfo().field(steps[0].name) : nullptr;
        if (!f) {
            if (firstError.empty())
                firstError = (b ? b->typeInfo().name : tt.object->path()) + " has no field " + steps[0].name;
            continue;
        }
        spot.behaviour = b;
        spot.field = f;
        spot.root = f->get(b);
        // Once the field exists this result is final, and shorter references are not tried.
        // spot.value points into spot.root, so it is valid only while that spot lives and its root
        // is unchanged; a copied spot would still point into the first.
        return navigate(spot.root, f->type, steps, 1, &spot.value, &spot.type, error);
    }
    *error = firstError.empty() ? "no such field" : firstError;
    return false;
}

bool Resolver::parseValue(const std::string& text, bool quoted, const TypeDesc& type, Value& out,
                          std::string* error) const {
    // Lends resolve() to tokenToValue(), which has no world of its own. References inside a value,
    // list elements included, are thus looked up in the scene at the time of the call.
    auto res = [&](const std::string& r, GameObject** o, Behaviour** bb, std::string* er) {
        Target x;
        if (!resolve(r, x, er)) return false;
        *o = x.object;
        *bb = x.behaviour;
        return true;
    };
    return tokenToValue(text, quoted, type, out, error, res);
}

} // namespace ape::script
