/*
 * Turns scene and template JSON into trees of ObjectDesc, checks them and builds live objects from
 * them. Templates are first registered unparsed in pendingTemplates_, then built into the world by
 * templateFor, so they must be registered before a scene that names them is read. readScene
 * gathers roots and included files into one SceneData, validate checks references across it, and
 * instantiate creates the objects. Errors are appended to a list and reading goes on where it can.
 * valueToJson and objectToJson go the other way, from live values to JSON.
 */
#include "platform/scene/scene_file.hpp"

#include "platform/log/log.hpp"
#include "platform/scene/content_file.hpp"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace ape {

using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Objects nest at most this deep in one tree, templates' trees included.
constexpr int kMaxObjectDepth = 64;

const char* jsonKind(const json& j) {
    switch (j.type()) {
    case json::value_t::null:
        return "null";
    case json::value_t::boolean:
        return "bool";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
        return "int";
    case json::value_t::number_float:
        return "float";
    case json::value_t::string:
        return "string";
    case json::value_t::array:
        return "array";
    case json::value_t::object:
        return "object";
    default:
        return "value";
    }
}

bool fail(std::string* error, std::string msg) {
    if (error) *error = std::move(msg);
    return false;
}

bool wrongKind(const json& j, const std::string& want, std::string* error) {
    return fail(error, "expected " + want + ", found " + jsonKind(j));
}

// Reads an array of minN to maxN numbers; out needs room for maxN. Elements the array does not
// supply keep what the caller put there, which is how a colour of three numbers gets alpha 1. On
// failure some elements may already be overwritten.
bool numbers(const json& j, std::size_t minN, std::size_t maxN, float* out) {
    if (!j.is_array() || j.size() < minN || j.size() > maxN) return false;
    for (std::size_t k = 0; k < j.size(); ++k) {
        if (!j[k].is_number()) return false;
        out[k] = j[k].get<float>();
    }
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

// Takes #RRGGBB, #RRGGBBAA or one of the lower-case names below, and leaves *out untouched when it
// fails. "#ff8000" gives red 255/255 = 1, green 128/255, about 0.502, blue 0 and alpha 1.
bool parseColourText(std::string_view s, Colour* out) {
    if (!s.empty() && s[0] == '#' && (s.size() == 7 || s.size() == 9)) {
        float c[4] = {1, 1, 1, 1};
        // Step k reads the digit pair at 1 + 2k. Seven characters give k = 0 to 2 and leave c[3]
        // at its preset 1; nine characters supply a fourth pair as alpha.
        for (std::size_t k = 0; k * 2 + 1 < s.size(); ++k) {
            int hi = hexDigit(s[1 + k * 2]), lo = hexDigit(s[2 + k * 2]);
            if (hi < 0 || lo < 0) return false;
            c[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        *out = {c[0], c[1], c[2], c[3]};
        return true;
    }
    static const std::pair<const char*, Colour> names[] = {
        {"red", {1, 0, 0, 1}},
        {"green", {0, 0.5f, 0, 1}},
        {"lime", {0, 1, 0, 1}},
        {"blue", {0, 0, 1, 1}},
        {"white", {1, 1, 1, 1}},
        {"black", {0, 0, 0, 1}},
        {"yellow", {1, 0.92f, 0.016f, 1}},
        {"cyan", {0, 1, 1, 1}},
        {"magenta", {1, 0, 1, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}},
        {"gray", {0.5f, 0.5f, 0.5f, 1}},
        {"orange", {1, 0.65f, 0, 1}},
        {"brown", {0.65f, 0.16f, 0.16f, 1}},
        {"purple", {0.5f, 0, 0.5f, 1}},
        {"clear", {0, 0, 0, 0}},
    };
    // The comparison is exact, so "Red" is not found. A # text of another length, such as "#fff",
    // also ends up here and is refused.
    for (auto& [n, c] : names)
        if (s == n) {
            *out = c;
            return true;
        }
    return false;
}

// ---- Values

bool SceneLoader::parseValue(const json& j, const TypeDesc& type, Value& out, std::string* error) {
    // Converts by the declared type, not by what the JSON looks like. A failure sets a message
    // that is not empty, because callers look at its first character, and may leave a half-filled
    // out that they drop.
    out = Value();
    switch (type.kind) {
    case Kind::Bool:
        if (!j.is_boolean()) return wrongKind(j, "bool", error);
        out = Value::of(j.get<bool>());
        return true;
    case Kind::Int:
        // 3 is accepted here but 3.0 is not, because the library keeps it as a float. A Float
        // field takes both.
        if (!j.is_number_integer()) return wrongKind(j, "int", error);
        out = Value::of(j.get<int>());
        return true;
    case Kind::Float:
        if (!j.is_number()) return wrongKind(j, "float", error);
        out = Value::of(j.get<float>());
        return true;
    case Kind::String:
        if (!j.is_string()) return wrongKind(j, "string", error);
        out = Value::of(j.get<std::string>());
        return true;
    case Kind::Vec3: {
        float c[3];
        if (!numbers(j, 3, 3, c)) return wrongKind(j, "vector [x, y, z]", error);
        out = Value::of(Vec3(c[0], c[1], c[2]));
        return true;
    }
    case Kind::Quat: {
        float c[4];
        if (!numbers(j, 3, 4, c)) return wrongKind(j, "rotation [x, y, z] in degrees or [x, y, z, w]", error);
        // Three numbers are Euler angles. Four are x, y, z, w in the file, while the Quat
        // constructor wants w first, hence c[3] in front.
        out = Value::of(j.size() == 3 ? quatFromEuler(Vec3(c[0], c[1], c[2])) : Quat(c[3], c[0], c[1], c[2]));
        return true;
    }
    case Kind::Colour: {
        float c[4] = {1, 1, 1, 1};
        Colour col;
        if (j.is_string()) {
            if (!parseColourText(j.get<std::string>(), &col))
                return fail(error, "no colour named \"" + j.get<std::string>() + "\"");
            out = Value::of(col);
            return true;
        }
        if (!numbers(j, 3, 4, c)) return wrongKind(j, "colour [r, g, b, a]", error);
        out = Value::of(Colour{c[0], c[1], c[2], c[3]});
        return true;
    }
    case Kind::Enum: {
        const auto& names = *type.enumNames;
        if (j.is_string()) {
            auto s = j.get<std::string>();
            auto it = std::find(names.begin(), names.end(), s);
            if (it == names.end()) return fail(error, "no enumeration value named \"" + s + "\"");
            // The stored number is the position in enumNames, with the name kept beside it. With
            // the names "None", "Int", "Float", the text "Float" becomes 2.
            out = Value::ofEnum(static_cast<int>(it - names.begin()), s);
            return true;
        }
        if (j.is_number_integer()) {
            int i = j.get<int>();
            if (i < 0 || i >= static_cast<int>(names.size()))
                return fail(error, "enumeration value " + std::to_string(i) + " is out of range");
            out = Value::ofEnum(i, names[i]);
            return true;
        }
        return wrongKind(j, "enumeration name or number", error);
    }
    // Both kinds come out as an object reference in text form. Nothing is looked up yet, because
    // the target may stand later in the file or in another one; validate checks it once the scene
    // is complete.
    case Kind::Object:
    case Kind::Behaviour:
        if (j.is_null()) {
            out.kind = Kind::Object;
            return true;
        }
        if (j.is_string()) {
            out = Value::objectRef(j.get<std::string>());
            return true;
        }
        if (j.is_object() && j.size() == 1 && j.contains("ref") && j["ref"].is_string()) {
            out = Value::objectRef(j["ref"].get<std::string>());
            return true;
        }
        return wrongKind(j, "reference (\"#id\", \"/path\" or {\"ref\": path})", error);
    case Kind::Template:
    case Kind::Sound:
    case Kind::AnimClip:
        // A null leaves the name empty, which valueToJson writes back as null.
        out.kind = type.kind;
        if (j.is_null()) return true;
        if (!j.is_string()) return wrongKind(j, std::string(kindName(type.kind)) + " name", error);
        out.s = j.get<std::string>();
        return true;
    case Kind::Record: {
        if (!j.is_object()) return wrongKind(j, "record (an object)", error);
        // keys and items grow together, one entry for each field present, and valueToJson and
        // validate pair them by index. Fields absent from the JSON are not added.
        out.kind = Kind::Record;
        for (auto& [key, val] : j.items()) {
            const FieldInfo* f = type.record->field(key);
            if (!f) return fail(error, "unknown field \"" + key + "\" in " + type.record->name);
            Value v;
            std::string e;
            // Builds the path to the failing value from the inside out. A message starting with .
            // or [ already carries a path, so the colon is added once, at the innermost level. A
            // string in count of a list's third record gives ".count: expected int, found string",
            // then "[2].count: expected int, found string".
            if (!parseValue(val, *f->type, v, &e))
                return fail(error, "." + key + (e[0] == '.' || e[0] == '[' ? "" : ": ") + e);
            out.keys.push_back(key);
            out.items.push_back(std::move(v));
        }
        return true;
    }
    case Kind::List: {
        if (!j.is_array()) return wrongKind(j, "list (an array)", error);
        out.kind = Kind::List;
        for (std::size_t k = 0; k < j.size(); ++k) {
            Value v;
            std::string e;
            if (!parseValue(j[k], *type.element, v, &e))
                return fail(error,
                            "[" + std::to_string(k) + "]" + (e[0] == '.' || e[0] == '[' ? "" : ": ") + e);
            out.items.push_back(std::move(v));
        }
        return true;
    }
    case Kind::None:
        break;
    }
    return fail(error, "a field of no known kind");
}

// Writes the forms that parseValue reads: references become {"ref": path}, rotations and colours
// four numbers, and enums their name or, without one, their number.
json valueToJson(const Value& v) {
    switch (v.kind) {
    case Kind::None:
        return nullptr;
    case Kind::Bool:
        return v.b;
    case Kind::Int:
        return v.i;
    case Kind::Float:
        return v.f;
    case Kind::String:
        return v.s;
    case Kind::Vec3:
        return json::array({v.v.x, v.v.y, v.v.z});
    case Kind::Quat:
    case Kind::Colour:
        return json::array({v.v.x, v.v.y, v.v.z, v.v.w});
    case Kind::Enum:
        if (!v.s.empty()) return v.s;
        return v.i;
    case Kind::Object:
        // A live object goes before the stored text, since its path is the current one.
        if (v.obj) return json{{"ref", v.obj->path()}};
        if (!v.ref.empty()) return json{{"ref", v.ref}};
        return nullptr;
    case Kind::Behaviour:
        // Records the object that holds the behaviour, not which of its behaviours was meant.
        if (v.beh) return json{{"ref", v.beh->gameObject().path()}};
        return nullptr;
    case Kind::Template:
    case Kind::Sound:
    case Kind::AnimClip:
        if (v.s.empty()) return nullptr;
        return v.s;
    case Kind::Record: {
        json o = json::object();
        for (std::size_t k = 0; k < v.keys.size(); ++k)
            o[v.keys[k]] = valueToJson(v.items[k]);
        return o;
    }
    case Kind::List: {
        json a = json::array();
        for (auto& it : v.items)
            a.push_back(valueToJson(it));
        return a;
    }
    }
    return nullptr;
}

// Writes a live object and its children with keys that parseObject accepts. Position, rotation and
// scale are the local values, and no id key is written, so references come out as paths.
json objectToJson(const GameObject& o) {
    json j;
    j["name"] = o.name;
    j["tag"] = o.tag;
    j["layer"] = o.layer;
    j["active"] = o.activeSelf();
    if (o.keepAcrossLoads) j["keep"] = true;
    const auto& t = o.transform;
    j["position"] = json::array({t.localPosition.x, t.localPosition.y, t.localPosition.z});
    j["rotation"] = json::array({t.localRotation.x, t.localRotation.y, t.localRotation.z, t.localRotation.w});
    j["scale"] = json::array({t.localScale.x, t.localScale.y, t.localScale.z});
    json bs = json::array();
    for (auto& b : o.behaviours()) {
        json bj;
        bj["type"] = b->typeInfo().name;
        bj["enabled"] = b->enabled();
        json fields = json::object();
        for (const FieldInfo* f : b->typeInfo().allFields())
            fields[f->name] = valueToJson(f->get(b.get()));
        bj["fields"] = fields;
        bs.push_back(bj);
    }
    j["behaviours"] = bs;
    json cs = json::array();
    for (auto& c : o.childList())
        cs.push_back(objectToJson(*c));
    j["children"] = cs;
    return j;
}

// ---- Objects

namespace {

// A lone number fills the three components, so a scale of 2 means (2, 2, 2).
bool readVec(const json& j, Vec3* out) {
    float c[3];
    if (j.is_number()) {
        *out = Vec3(j.get<float>());
        return true;
    }
    if (!numbers(j, 3, 3, c)) return false;
    *out = Vec3(c[0], c[1], c[2]);
    return true;
}

// Four numbers are normalised, so [0, 0, 0, 2] gives the same rotation as [0, 0, 0, 1]. Three are
// taken as Euler angles.
bool readRotation(const json& j, Quat* out) {
    float c[4];
    if (!numbers(j, 3, 4, c)) return false;
    *out =
        j.size() == 3 ? quatFromEuler(Vec3(c[0], c[1], c[2])) : glm::normalize(Quat(c[3], c[0], c[1], c[2]));
    return true;
}

// Sets the plain object properties present in j; false (errors appended) on a wrong kind.
bool readProperties(const json& j, ObjectDesc& d, bool* keep, const std::string& where,
                    std::vector<std::string>& errors) {
    // Keys that are absent leave d as it is, which lets parseInstance lay properties over a copy
    // of a template. A wrong kind is reported, the old value stays, and the remaining keys are
    // still read.
    bool ok = true;
    // Reads j[key], which on a const document requires the key to exist, so it is called after
    // contains has succeeded.
    auto bad = [&](const char* key, const char* want) {
        errors.push_back(where + ": " + key + ": expected " + want + ", found " + jsonKind(j[key]));
        ok = false;
    };
    if (j.contains("name")) {
        if (j["name"].is_string())
            d.name = j["name"].get<std::string>();
        else
            bad("name", "string");
    }
    if (j.contains("id")) {
        if (j["id"].is_string())
            d.id = j["id"].get<std::string>();
        else
            bad("id", "string");
    }
    if (j.contains("tag")) {
        if (j["tag"].is_string())
            d.tag = j["tag"].get<std::string>();
        else
            bad("tag", "string");
    }
    if (j.contains("layer")) {
        if (j["layer"].is_number_integer() && j["layer"].get<int>() >= 0 && j["layer"].get<int>() < 32)
            d.layer = j["layer"].get<int>();
        else
            bad("layer", "int 0..31");
    }
    if (j.contains("active")) {
        if (j["active"].is_boolean())
            d.active = j["active"].get<bool>();
        else
            bad("active", "bool");
    }
    if (j.contains("keep")) {
        // The callers here pass null for keep, so just its kind is checked; the value for a root
        // is read in readScene.
        if (j["keep"].is_boolean()) {
            if (keep) *keep = j["keep"].get<bool>();
        } else {
            bad("keep", "bool");
        }
    }
    if (j.contains("position") && !readVec(j["position"], &d.position)) bad("position", "vector [x, y, z]");
    if (j.contains("rotation") && !readRotation(j["rotation"], &d.rotation))
        bad("rotation", "[x, y, z] in degrees or [x, y, z, w]");
    if (j.contains("scale") && !readVec(j["scale"], &d.scale)) bad("scale", "vector [x, y, z] or a number");
    return ok;
}

// Catches misspelt keys, which would otherwise be ignored without a word. Each unknown key gets
// its own message.
bool checkKeys(const json& j, std::initializer_list<const char*> allowed, const std::string& where,
               std::vector<std::string>& errors) {
    bool ok = true;
    for (auto& item : j.items()) {
        const std::string& key = item.key();
        if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return key == a; })) {
            errors.push_back(where + ": unknown key \"" + key + "\"");
            ok = false;
        }
    }
    return ok;
}

// Walks a path of child names below root. An empty path or "." gives root itself, doubled slashes
// are skipped, and a missing name gives null. ".." has no special meaning here and is looked up as
// a name. Among siblings of one name the first is taken.
ObjectDesc* findDesc(ObjectDesc& root, std::string_view path) {
    ObjectDesc* d = &root;
    while (!path.empty() && d) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        ObjectDesc* next = nullptr;
        for (auto& c : d->children)
            if (c.name == part) {
                next = &c;
                break;
            }
        d = next;
    }
    return d;
}

// Levels of objects in the tree: 1 for an object without children. Trees are built no deeper than
// kMaxObjectDepth, so this recursion is bounded.
int descDepth(const ObjectDesc& d) {
    int deepest = 0;
    for (auto& c : d.children)
        deepest = std::max(deepest, descDepth(c));
    return deepest + 1;
}

void collectIds(const ObjectDesc& d, std::set<std::string>& ids) {
    if (!d.id.empty()) ids.insert(d.id);
    for (auto& c : d.children)
        collectIds(c, ids);
}

// Redirects id references inside a template's copy: "#door" changes when renames has door. Path
// references and ids that are not in the map stay as written. The recursion through items reaches
// references inside lists and records.
void renameRefs(Value& v, const std::map<std::string, std::string>& renames) {
    if ((v.kind == Kind::Object || v.kind == Kind::Behaviour) && v.ref.size() > 1 && v.ref[0] == '#') {
        auto it = renames.find(v.ref.substr(1));
        if (it != renames.end()) v.ref = "#" + it->second;
    }
    for (auto& item : v.items)
        renameRefs(item, renames);
}

// Ids and the references to them have to change together; with one of them left out, links inside
// the instance would point at nothing or at another object.
void renameIds(ObjectDesc& d, const std::map<std::string, std::string>& renames) {
    if (!d.id.empty()) {
        auto it = renames.find(d.id);
        if (it != renames.end()) d.id = it->second;
    }
    for (auto& b : d.behaviours)
        for (auto& [n, v] : b.fields)
            renameRefs(v, renames);
    for (auto& c : d.children)
        renameIds(c, renames);
}

} // namespace

// Parses the fields of one behaviour into out, which may already hold values from a template. A
// bad field is reported and skipped, so the others still land in out and the template's value for
// it stays.
bool SceneLoader::parseFields(const json& j, const TypeInfo& type, const std::string& where,
                              std::vector<std::pair<std::string, Value>>& out,
                              std::vector<std::string>& errors) {
    if (!j.is_object()) {
        errors.push_back(where + ": fields: expected an object, found " + jsonKind(j));
        return false;
    }
    bool ok = true;
    for (auto& [key, val] : j.items()) {
        std::string at = where + ": " + type.name + "." + key;
        const FieldInfo* f = type.field(key);
        if (!f) {
            errors.push_back(at + ": unknown field");
            ok = false;
            continue;
        }
        Value v;
        std::string e;
        if (!parseValue(val, *f->type, v, &e)) {
            errors.push_back(at + (e[0] == '.' || e[0] == '[' ? "" : ": ") + e);
            ok = false;
            continue;
        }
        // A field already in out is replaced as a whole: a list given in an override takes the
        // place of the template's list and is not joined to it.
        auto it = std::find_if(out.begin(), out.end(), [&k = key](auto& p) { return p.first == k; });
        if (it != out.end())
            it->second = std::move(v);
        else
            out.emplace_back(key, std::move(v));
    }
    return ok;
}

// Appends to out, so behaviours given with an instance come after those of its template. An entry
// of unknown type is left out, while one with bad fields is kept; both make the result false.
bool SceneLoader::parseBehaviours(const json& j, const std::string& source, const std::string& path,
                                  std::vector<BehaviourDesc>& out, std::vector<std::string>& errors) {
    std::string where = source + ": " + path;
    if (!j.is_array()) {
        errors.push_back(where + ": behaviours: expected an array, found " + jsonKind(j));
        return false;
    }
    bool ok = true;
    for (auto& bj : j) {
        if (!bj.is_object() || !bj.contains("type") || !bj["type"].is_string()) {
            errors.push_back(where + ": behaviours: each needs a \"type\" name");
            ok = false;
            continue;
        }
        std::string type = bj["type"].get<std::string>();
        const TypeInfo* t = TypeInfo::find(type);
        if (!t || !t->create) {
            errors.push_back(where + ": unknown behaviour type \"" + type + "\"");
            ok = false;
            continue;
        }
        // &= does not short-circuit, so later checks still run after a failure and add their
        // errors.
        ok &= checkKeys(bj, {"type", "enabled", "fields"}, where + ": " + type, errors);
        BehaviourDesc bd;
        bd.type = type;
        if (bj.contains("enabled")) {
            if (bj["enabled"].is_boolean()) {
                bd.enabled = bj["enabled"].get<bool>();
            } else {
                errors.push_back(where + ": " + type + ".enabled: expected bool, found " +
                                 jsonKind(bj["enabled"]));
                ok = false;
            }
        }
        if (bj.contains("fields")) ok &= parseFields(bj["fields"], *t, where, bd.fields, errors);
        out.push_back(std::move(bd));
    }
    return ok;
}

// Fills out from one JSON object and, by recursion, its children. parentPath and source serve the
// messages, and source is also stored for those of validate. depth is 0 for a root.
bool SceneLoader::parseObject(const json& j, const std::string& source, const std::string& parentPath,
                              ObjectDesc& out, std::vector<std::string>& errors, int depth) {
    if (!j.is_object()) {
        errors.push_back(source + ": " + (parentPath.empty() ? "/" : parentPath) +
                         ": expected an object, found " + jsonKind(j));
        return false;
    }
    // Depths 0 to 63 pass, which makes 64 levels. The test comes before the recursion, so a
    // document cannot drive the stack deeper.
    if (depth >= kMaxObjectDepth) {
        errors.push_back(source + ": " + parentPath + ": objects nested more than " +
                         std::to_string(kMaxObjectDepth) + " deep");
        return false;
    }
    // An object with a template key has another set of allowed keys, so it leaves before checkKeys
    // could complain about fields or overrides.
    if (j.contains("template")) return parseInstance(j, source, parentPath, out, errors, depth);
    out = ObjectDesc();
    out.source = source;
    // The path in messages needs the name early. A name of the wrong kind is passed over here and
    // reported by readProperties.
    if (j.contains("name") && j["name"].is_string()) out.name = j["name"].get<std::string>();
    std::string path = parentPath + "/" + out.name;
    std::string where = source + ": " + path;
    bool ok = checkKeys(j,
                        {"name", "id", "tag", "layer", "active", "keep", "position", "rotation", "scale",
                         "behaviours", "children"},
                        where, errors);
    ok &= readProperties(j, out, nullptr, where, errors);
    if (j.contains("behaviours"))
        ok &= parseBehaviours(j["behaviours"], source, path, out.behaviours, errors);
    if (j.contains("children")) {
        if (!j["children"].is_array()) {
            errors.push_back(where + ": children: expected an array, found " + jsonKind(j["children"]));
            ok = false;
        } else {
            for (auto& cj : j["children"]) {
                // Kept even when broken, so that checks across the scene still see it.
                ObjectDesc c;
                ok &= parseObject(cj, source, path, c, errors, depth + 1);
                out.children.push_back(std::move(c));
            }
        }
    }
    return ok;
}

// Copies a template's tree and lays the instance's own data over it in a fixed order: new ids,
// object properties, fields of the root's behaviours, overrides of children, then added behaviours
// and children.
bool SceneLoader::parseInstance(const json& j, const std::string& source, const std::string& parentPath,
                                ObjectDesc& out, std::vector<std::string>& errors, int depth) {
    std::string tname = j["template"].is_string() ? j["template"].get<std::string>() : std::string();
    std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : tname;
    std::string path = parentPath + "/" + name;
    std::string where = source + ": " + path;
    if (!j["template"].is_string()) {
        errors.push_back(where + ": template: expected a template name, found " + jsonKind(j["template"]));
        return false;
    }
    std::string err;
    // May parse the template right now and come back into this method for templates within it, so
    // templates can be defined in any order. For an unknown, cyclic or broken one t is null and
    // err says which.
    const Template* t = templateFor(tname, &err);
    if (!t) {
        errors.push_back(where + ": template: " + err);
        return false;
    }
    // The template's own tree counts towards the depth, so instances inside instances stay bounded.
    if (depth + descDepth(t->root) > kMaxObjectDepth) {
        // An instance at depth 62 has room for a template of two levels, as 62 + 2 = 64; one of
        // three levels ends here.
        errors.push_back(where + ": template: objects nested more than " + std::to_string(kMaxObjectDepth) +
                         " deep with the template's own");
        return false;
    }
    bool ok = checkKeys(j,
                        {"template", "name", "id", "tag", "layer", "active", "keep", "position", "rotation",
                         "scale", "fields", "overrides", "behaviours", "children"},
                        where, errors);
    out = t->root;
    out.name = name;

    // Each instance gets its own ids, so that two instances of one template do not clash.
    std::set<std::string> ids;
    collectIds(out, ids);
    std::map<std::string, std::string> renames;
    int n = ++instanceCounter_;
    for (auto& id : ids)
        renames[id] = id + "@" + tname + "." + std::to_string(n);
    // An id given to the instance replaces the generated one for the root, and through the map the
    // template's references to its own root follow. A root without an id has nothing to map;
    // readProperties sets the given id below.
    if (j.contains("id") && j["id"].is_string() && !out.id.empty())
        renames[out.id] = j["id"].get<std::string>();
    // Has to run before fields and overrides are applied. Those come from the instance's text,
    // where "#lamp" means an id outside the template; renamed afterwards, it could turn into the
    // template's own lamp.
    renameIds(out, renames);

    ok &= readProperties(j, out, nullptr, where, errors);
    // The root alone takes the new source. Copied children keep the template's, so messages about
    // them name the place where they are written.
    out.source = source;

    auto overrideFields = [&](ObjectDesc& target, const json& fj, const std::string& at) {
        if (!fj.is_object()) {
            errors.push_back(at + ": fields: expected an object of behaviour types, found " + jsonKind(fj));
            ok = false;
            return;
        }
        for (auto& [type, fields] : fj.items()) {
            const TypeInfo* ti = TypeInfo::find(type);
            BehaviourDesc* bd = nullptr;
            for (auto& b : target.behaviours) {
                const TypeInfo* bt = TypeInfo::find(b.type);
                // An exact name or a base type matches, and the first behaviour that fits is
                // taken. If the object has a Boss derived from Enemy, the key Enemy reaches it.
                if (b.type == type || (ti && bt && bt->isA(*ti))) {
                    bd = &b;
                    break;
                }
            }
            if (!ti) {
                errors.push_back(at + ": unknown behaviour type \"" + type + "\"");
                ok = false;
                continue;
            }
            if (!bd) {
                errors.push_back(at + ": " + type + ": the template has no " + type + " here to override");
                ok = false;
                continue;
            }
            // Parsed against the type found on the object, not the one the key names, so a derived
            // type's fields can be set through its base's name.
            ok &= parseFields(fields, *TypeInfo::find(bd->type), at, bd->fields, errors);
        }
    };
    if (j.contains("fields")) overrideFields(out, j["fields"], where);
    if (j.contains("overrides")) {
        const json& oj = j["overrides"];
        if (!oj.is_object()) {
            errors.push_back(where + ": overrides: expected an object of child paths, found " + jsonKind(oj));
            ok = false;
        } else {
            // The library iterates object keys in sorted order, so "Door" is handled before
            // "Door/Handle". A name set by one override is already in place when the next path is
            // looked up.
            for (auto& [childPath, cj] : oj.items()) {
                ObjectDesc* target = findDesc(out, childPath);
                std::string at = where + "/" + childPath;
                if (!target) {
                    errors.push_back(where + ": overrides: no child \"" + childPath + "\" in template \"" +
                                     tname + "\"");
                    ok = false;
                    continue;
                }
                if (!cj.is_object()) {
                    errors.push_back(at + ": expected an object, found " + jsonKind(cj));
                    ok = false;
                    continue;
                }
                // Narrower than for the instance itself: id, keep, behaviours and children cannot
                // be given for a template's child.
                ok &= checkKeys(cj,
                                {"name", "tag", "layer", "active", "position", "rotation", "scale", "fields"},
                                at, errors);
                ok &= readProperties(cj, *target, nullptr, at, errors);
                if (cj.contains("fields")) overrideFields(*target, cj["fields"], at);
            }
        }
    }
    if (j.contains("behaviours"))
        ok &= parseBehaviours(j["behaviours"], source, path, out.behaviours, errors);
    if (j.contains("children")) {
        if (!j["children"].is_array()) {
            errors.push_back(where + ": children: expected an array, found " + jsonKind(j["children"]));
            ok = false;
        } else {
            // Added after the overrides were applied, so an override path cannot name one of these
            // children.
            for (auto& cj : j["children"]) {
                // Kept even when broken, so that checks across the scene still see it.
                ObjectDesc c;
                ok &= parseObject(cj, source, path, c, errors, depth + 1);
                out.children.push_back(std::move(c));
            }
        }
    }
    return ok;
}

// ---- Templates

const Template* SceneLoader::templateFor(const std::string& name, std::string* error,
                                         std::vector<std::string>* ownErrors) {
    // Built templates are sought first, then pending ones. A pending one is parsed on first use
    // and moved into the world, so later calls return at this line.
    if (const Template* t = world_.findTemplate(name)) return t;
    auto it = pendingTemplates_.find(name);
    if (it == pendingTemplates_.end()) {
        *error = "no template named \"" + name + "\"";
        return nullptr;
    }
    // building_ holds the templates being parsed at this moment, outermost first. If A contains B
    // and B contains A, the second request for A gives "template cycle A -> B -> A".
    if (std::find(building_.begin(), building_.end(), name) != building_.end()) {
        std::string chain;
        for (auto& b : building_)
            chain += b + " -> ";
        *error = "template cycle " + chain + name;
        return nullptr;
    }
    // Bounds the recursion through templates that hold templates, since each of them restarts
    // parseObject at depth 0.
    if (building_.size() >= static_cast<std::size_t>(kMaxObjectDepth)) {
        *error = "templates nested more than " + std::to_string(kMaxObjectDepth) + " deep";
        return nullptr;
    }
    // A copy, because nested calls erase entries from pendingTemplates_. The JSON itself is shared
    // and stays alive for the parse.
    TemplateSource src = it->second;
    building_.push_back(name);
    std::vector<std::string> errs;
    ObjectDesc root;
    bool ok = parseObject(*src.json, src.source, "", root, errs, 0);
    // Has to come before the returns below, or the name would count as being built for good and
    // later requests would report a cycle.
    building_.pop_back();
    if (!ok) {
        // A broken template is dropped, so it is not parsed and reported again; later requests
        // find no template of that name.
        pendingTemplates_.erase(name);
        // With ownErrors the messages go out one by one and error is left empty, which tells
        // buildTemplates to add none of its own. Without it the caller is an instance that needs a
        // single message, so they are joined with semicolons.
        if (ownErrors) {
            for (auto& e : errs)
                ownErrors->push_back(e);
            *error = {};
        } else {
            std::string all;
            for (auto& e : errs)
                all += (all.empty() ? "" : "; ") + e;
            *error = "template \"" + name + "\" is broken: " + all;
        }
        return nullptr;
    }
    pendingTemplates_.erase(name);
    auto t = std::make_shared<Template>();
    t->name = name;
    t->root = std::move(root);
    t->root.name = name;
    world_.addTemplate(t);
    return world_.findTemplate(name);
}

// Registers the JSON without parsing what the template holds; errors inside it surface when
// templateFor builds it. The name has to be new among both pending and built templates.
std::optional<std::string> SceneLoader::addTemplate(json&& j, const std::string& source,
                                                    std::vector<std::string>& errors) {
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) {
        errors.push_back(source + ": templates: each template is an object with a \"name\"");
        return std::nullopt;
    }
    std::string name = j["name"].get<std::string>();
    if (pendingTemplates_.count(name) || world_.findTemplate(name)) {
        errors.push_back(source + ": /" + name + ": a template of that name already exists");
        return std::nullopt;
    }
    // Moved, not copied: the document is only read from here on.
    pendingTemplates_[name] = TemplateSource{source, std::make_shared<json>(std::move(j))};
    return name;
}

// Moves the accepted templates out of j, so the document is spent afterwards. names gains them
// with their source, for the buildTemplates call that follows.
bool SceneLoader::addTemplateDocument(json& j, const std::string& source,
                                      std::vector<std::pair<std::string, std::string>>& names,
                                      std::vector<std::string>& errors) {
    if (!j.is_object() || !j.contains("templates") || !j["templates"].is_array()) {
        errors.push_back(source + ": a template file holds {\"templates\": [...]}");
        return false;
    }
    bool ok = true;
    for (auto& t : j["templates"]) {
        if (auto name = addTemplate(std::move(t), source, errors))
            names.emplace_back(std::move(*name), source);
        else
            ok = false;
    }
    return ok;
}

bool SceneLoader::buildTemplates(const std::vector<std::pair<std::string, std::string>>& names,
                                 std::vector<std::string>& errors) {
    bool ok = true;
    for (auto& [n, src] : names) {
        // Skips a template that an earlier one in the list already pulled in, and one that failed
        // on that way and was erased; its errors then went into the message of the template that
        // used it.
        if (world_.findTemplate(n) || !pendingTemplates_.count(n)) continue;
        std::string err;
        if (!templateFor(n, &err, &errors)) {
            if (!err.empty()) errors.push_back(src + ": /" + n + ": " + err);
            ok = false;
        }
    }
    return ok;
}

bool SceneLoader::loadTemplateText(std::string_view text, const std::string& source,
                                   std::vector<std::string>& errors) {
    json j;
    std::string perr;
    if (!parseContentJson(text, source, j, &perr)) {
        errors.push_back(perr);
        return false;
    }
    std::vector<std::pair<std::string, std::string>> names; // name, source
    bool ok = addTemplateDocument(j, source, names, errors);
    // buildTemplates stands first so that it runs, and the accepted templates are built, even when
    // ok is false.
    return buildTemplates(names, errors) && ok;
}

bool SceneLoader::loadTemplateFiles(const std::vector<fs::path>& files, std::vector<std::string>& errors) {
    bool ok = true;
    std::vector<std::pair<std::string, std::string>> names; // name, source
    for (auto& f : files) {
        json j;
        std::string err;
        // An unreadable file costs its own templates; those of the other files are still
        // registered and built.
        if (!readContentJson(f, j, &err)) {
            errors.push_back(err);
            ok = false;
            continue;
        }
        ok &= addTemplateDocument(j, f.string(), names, errors);
    }
    // Every file is read before any template is built, so instances may name templates of any file.
    return buildTemplates(names, errors) && ok;
}

// ---- Scenes

bool SceneLoader::readScene(const fs::path& file, const json* text, const std::string& source, SceneData& out,
                            std::vector<std::string>& errors, std::vector<std::string>& chain) {
    // Holds the parsed file for the length of this call, with text pointing at it. loadSceneText
    // passes its own document instead, so nothing is read for the top level.
    json loaded;
    if (!text) {
        std::string err;
        if (!readContentJson(file, loaded, &err)) {
            errors.push_back(err);
            return false;
        }
        text = &loaded;
    }
    const json& j = *text;
    out.files.push_back(source);
    if (!j.is_object()) {
        errors.push_back(source + ": a scene file holds {\"include\": [...], \"objects\": [...]}");
        return false;
    }
    bool ok = checkKeys(j, {"include", "objects", "comment"}, source, errors);
    if (j.contains("include")) {
        if (!j["include"].is_array()) {
            errors.push_back(source + ": include: expected an array of file names, found " +
                             jsonKind(j["include"]));
            ok = false;
        } else {
            for (auto& inc : j["include"]) {
                if (!inc.is_string()) {
                    errors.push_back(source + ": include: expected a file name, found " + jsonKind(inc));
                    ok = false;
                    continue;
                }
                // Includes are relative to the folder of the file that names them, not to the
                // content folder.
                fs::path base = file.empty() ? fs::path() : file.parent_path();
                fs::path next = base / inc.get<std::string>();
                std::string key, err;
                if (!contentPathKey(next, &key, &err)) {
                    errors.push_back(source + ": include: " + err);
                    ok = false;
                    continue;
                }
                // The chain counts the starting file, so at most 256 files can stand in one line
                // of includes.
                if (chain.size() >= static_cast<std::size_t>(kMaxDocumentDepth)) {
                    errors.push_back(source + ": include: includes nested more than " +
                                     std::to_string(kMaxDocumentDepth) + " deep");
                    ok = false;
                    continue;
                }
                // Compares resolved keys, so "a.json" and "sub/../a.json" count as one file. The
                // chain holds the files still open above this point: a file reached twice by
                // separate branches is no cycle and is read twice.
                if (std::find(chain.begin(), chain.end(), key) != chain.end()) {
                    std::string cycle;
                    for (auto& c : chain)
                        cycle += fs::path(c).filename().string() + " -> ";
                    errors.push_back(source + ": include: include cycle " + cycle + next.filename().string());
                    ok = false;
                    continue;
                }
                chain.push_back(key);
                ok &= readScene(next, nullptr, next.string(), out, errors, chain);
                chain.pop_back();
            }
        }
    }
    // Included files were read first, so their roots stand before this file's own in out.
    if (j.contains("objects")) {
        if (!j["objects"].is_array()) {
            errors.push_back(source + ": objects: expected an array, found " + jsonKind(j["objects"]));
            return false;
        }
        for (auto& oj : j["objects"]) {
            ObjectDesc d;
            bool keep = false;
            ok &= parseObject(oj, source, "", d, errors, 0);
            // Read from the JSON because readProperties was given no place to put it. A wrong kind
            // leaves keep false.
            if (oj.is_object() && oj.contains("keep") && oj["keep"].is_boolean())
                keep = oj["keep"].get<bool>();
            out.roots.push_back(std::move(d));
            // roots and keep stay parallel; instantiate pairs them by index.
            out.keep.push_back(keep);
        }
    }
    return ok;
}

// Reads a scene with its includes and validates the result. Templates must be registered
// beforehand, since parseObject looks them up while reading. On failure out may be partly filled.
bool SceneLoader::loadSceneFile(const fs::path& file, SceneData& out, std::vector<std::string>& errors) {
    std::string key, err;
    if (!contentPathKey(file, &key, &err)) {
        errors.push_back(err);
        return false;
    }
    // Starting with the file's own key makes a scene that includes itself a cycle.
    std::vector<std::string> chain{key};
    // Errors already in the list before the call do not count against this scene.
    std::size_t before = errors.size();
    bool ok = readScene(file, nullptr, file.string(), out, errors, chain);
    // Checked even after other errors, so that one pass reports everything.
    bool valid = validate(out, errors);
    return ok && valid && errors.size() == before;
}

bool SceneLoader::loadSceneText(std::string_view text, const std::string& source, SceneData& out,
                                std::vector<std::string>& errors, const fs::path& baseDir) {
    json j;
    std::string perr;
    if (!parseContentJson(text, source, j, &perr)) {
        errors.push_back(perr);
        return false;
    }
    // Treats the text as a file in baseDir, which gives its includes a folder to start from and
    // the chain its first key. That file need not exist.
    fs::path self = baseDir / source;
    std::string key;
    if (!contentPathKey(self, &key, &perr)) {
        errors.push_back(perr);
        return false;
    }
    std::vector<std::string> chain{key};
    std::size_t before = errors.size();
    bool ok = readScene(self, &j, source, out, errors, chain);
    bool valid = validate(out, errors);
    return ok && valid && errors.size() == before;
}

// ---- Checks across the scene

namespace {

// Lookup tables for validate. They hold pointers into the SceneData, which must not change while
// they are in use.
struct DescIndex {
    std::map<std::string, const ObjectDesc*> byPath;
    std::map<std::string, const ObjectDesc*> byId;
    std::map<const ObjectDesc*, std::string> pathOf;
};

// Visits parents before children. Among objects of equal path the first stays in byPath, as
// emplace does not overwrite; a repeated id also stays with the first, and the second is reported.
void indexDesc(const ObjectDesc& d, const std::string& parent, DescIndex& idx,
               std::vector<std::string>& errors) {
    std::string p = parent + "/" + d.name;
    idx.byPath.emplace(p, &d);
    idx.pathOf[&d] = p;
    if (!d.id.empty()) {
        if (idx.byId.count(d.id))
            errors.push_back(d.source + ": " + p + ": duplicate id \"" + d.id + "\" (also on " +
                             idx.pathOf[idx.byId[d.id]] + ")");
        else
            idx.byId[d.id] = &d;
    }
    for (auto& c : d.children)
        indexDesc(c, p, idx, errors);
}

// Brings a path to the form of the keys in byPath: "/Room/./Lamp/../Door" becomes "/Room/Door". A
// ".." above the top is dropped, and a path without parts gives an empty string.
std::string normalise(const std::string& path) {
    std::vector<std::string> parts;
    std::stringstream ss(path);
    std::string part;
    while (std::getline(ss, part, '/')) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string out;
    for (auto& p : parts)
        out += "/" + p;
    return out;
}

bool hasBehaviour(const ObjectDesc& d, const TypeInfo& want) {
    for (auto& b : d.behaviours)
        if (const TypeInfo* t = TypeInfo::find(b.type); t && t->isA(want)) return true;
    return false;
}

} // namespace

bool SceneLoader::validate(const SceneData& data, std::vector<std::string>& errors) const {
    std::size_t before = errors.size();
    DescIndex idx;
    for (auto& r : data.roots)
        indexDesc(r, "", idx, errors);

    struct Check {
        const DescIndex& idx;
        const World& world;
        std::vector<std::string>& errors;
        // Walks a value along its declared type. rootPath is where relative references start,
        // where names the field, and at grows with the position inside it, as in "[2].target".
        void value(const Value& v, const TypeDesc& type, const std::string& rootPath,
                   const std::string& where, const std::string& at) const {
            switch (type.kind) {
            case Kind::Object:
            case Kind::Behaviour: {
                if (v.ref.empty()) return;
                const ObjectDesc* target = nullptr;
                bool found = false;
                if (v.ref[0] == '#') {
                    auto it = idx.byId.find(v.ref.substr(1));
                    if (it != idx.byId.end()) target = it->second;
                    found = target != nullptr;
                } else {
                    // A relative path starts at the root of the tree, not at the object holding
                    // the reference. Under the root Room, "Lamp/Bulb" becomes /Room/Lamp/Bulb and
                    // "../Hud" becomes /Hud.
                    std::string p = v.ref[0] == '/' ? normalise(v.ref) : normalise(rootPath + "/" + v.ref);
                    auto it = idx.byPath.find(p);
                    if (it != idx.byPath.end()) {
                        target = it->second;
                        found = true;
                    } else if (v.ref[0] == '/') {
                        // An absolute path may also name an object already in the world, provided
                        // its root is kept across loads; other live objects do not count.
                        GameObject* o = world.findPath(p);
                        found = o && o->root()->keepAcrossLoads && !o->isDestroyed();
                        if (found && type.kind == Kind::Behaviour && !type.findOn(*o)) {
                            errors.push_back(where + at + ": object \"" + p + "\" has no " +
                                             type.behaviourType->name);
                            return;
                        }
                    }
                }
                if (!found) {
                    errors.push_back(where + at + ": dangling reference \"" + v.ref + "\"");
                    return;
                }
                // target is null for an object found in the world, whose behaviours were checked
                // above.
                if (target && type.kind == Kind::Behaviour && !hasBehaviour(*target, *type.behaviourType))
                    errors.push_back(where + at + ": object \"" + idx.pathOf.at(target) + "\" has no " +
                                     type.behaviourType->name);
                return;
            }
            case Kind::Template:
                if (!v.s.empty() && !world.findTemplate(v.s))
                    errors.push_back(where + at + ": no template named \"" + v.s + "\"");
                return;
            case Kind::List:
                for (std::size_t k = 0; k < v.items.size(); ++k)
                    value(v.items[k], *type.element, rootPath, where, at + "[" + std::to_string(k) + "]");
                return;
            case Kind::Record:
                for (std::size_t k = 0; k < v.keys.size(); ++k)
                    if (const FieldInfo* f = type.record->field(v.keys[k]))
                        value(v.items[k], *f->type, rootPath, where, at + "." + v.keys[k]);
                return;
            default:
                return;
            }
        }
        // rootPath is handed down unchanged, so a whole tree resolves relative references from one
        // place. The behaviour's real type supplies the field's declared type for value.
        void object(const ObjectDesc& d, const std::string& rootPath) const {
            const std::string& path = idx.pathOf.at(&d);
            for (auto& b : d.behaviours) {
                const TypeInfo* t = TypeInfo::find(b.type);
                if (!t) continue;
                for (auto& [name, v] : b.fields)
                    if (const FieldInfo* f = t->field(name))
                        value(v, *f->type, rootPath, d.source + ": " + path + ": " + t->name + "." + name,
                              "");
            }
            for (auto& c : d.children)
                object(c, rootPath);
        }
    };
    Check check{idx, world_, errors};
    for (auto& r : data.roots)
        check.object(r, "/" + r.name);
    return errors.size() == before;
}

// Creates the roots in order with one Instantiator and calls finish after the last of them is
// added. Errors from finish are appended, and the objects are returned even when there are some.
std::vector<GameObject*> SceneLoader::instantiate(World& world, const SceneData& data,
                                                  std::vector<std::string>& errors) {
    Instantiator inst(world);
    std::vector<GameObject*> roots;
    for (std::size_t k = 0; k < data.roots.size(); ++k) {
        GameObject* o = inst.add(data.roots[k]);
        // The size test lets a SceneData carry a shorter keep list; the roots beyond it are not
        // marked.
        if (k < data.keep.size() && data.keep[k]) o->keepAcrossLoads = true;
        roots.push_back(o);
    }
    for (auto& e : inst.finish())
        errors.push_back(std::move(e));
    return roots;
}

} // namespace ape
