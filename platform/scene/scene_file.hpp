#pragma once
// Scene and template files: JSON read into object blueprints (ObjectDesc), with each field value
// parsed by the kind the type registry gives it. The format is described in docs/scene-format.md.
// Every error names the file, the object path and the field: "file: /A/B: Type.field: message".
#include "platform/core/world.hpp"

#include <filesystem>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ape {

// One scene's objects, read from its file and the files it includes.
struct SceneData {
    std::vector<ObjectDesc> roots;
    std::vector<bool> keep;         // per root: kept across scene loads
    std::vector<std::string> files; // every file read, the scene's own first
};

class SceneLoader {
  public:
    // Templates are looked up in, and added to, the world's templates.
    explicit SceneLoader(World& world) : world_(world) {}

    // Reads template files into the world's templates. Templates may contain instances of other
    // templates in any file of the set. Returns false when anything was wrong (errors appended);
    // templates without errors are still added.
    bool loadTemplateFiles(const std::vector<std::filesystem::path>& files, std::vector<std::string>& errors);
    bool loadTemplateText(std::string_view json, const std::string& source, std::vector<std::string>& errors);

    // Reads a scene file with its includes. False with errors appended when anything was wrong.
    bool loadSceneFile(const std::filesystem::path& file, SceneData& out, std::vector<std::string>& errors);
    // The same from text (tests); includes are found relative to baseDir.
    bool loadSceneText(std::string_view json, const std::string& source, SceneData& out,
                       std::vector<std::string>& errors, const std::filesystem::path& baseDir = {});

    // Checks ids and references across the whole scene without building it: duplicate ids,
    // dangling "#id" and "/path" references, references to a behaviour the object lacks. Objects
    // already in the world (kept ones) count as targets of "/path" references.
    bool validate(const SceneData& data, std::vector<std::string>& errors) const;

    // Builds the scene's objects and brings them live (creation and enable hooks).
    static std::vector<GameObject*> instantiate(World& world, const SceneData& data,
                                                std::vector<std::string>& errors);

    // Parses one JSON value for a field of this type (used by the runner's `set` too).
    static bool parseValue(const nlohmann::json& j, const TypeDesc& type, Value& out, std::string* error);

  private:
    struct TemplateSource {
        std::string source;
        std::shared_ptr<nlohmann::json> json;
    };
    bool parseObject(const nlohmann::json& j, const std::string& source, const std::string& parentPath,
                     ObjectDesc& out, std::vector<std::string>& errors, int depth);
    bool parseInstance(const nlohmann::json& j, const std::string& source, const std::string& parentPath,
                       ObjectDesc& out, std::vector<std::string>& errors, int depth);
    bool parseBehaviours(const nlohmann::json& j, const std::string& source, const std::string& path,
                         std::vector<BehaviourDesc>& out, std::vector<std::string>& errors);
    bool parseFields(const nlohmann::json& j, const TypeInfo& type, const std::string& where,
                     std::vector<std::pair<std::string, Value>>& out, std::vector<std::string>& errors);
    const Template* templateFor(const std::string& name, std::string* error,
                                std::vector<std::string>* ownErrors = nullptr);
    bool readScene(const std::filesystem::path& file, const nlohmann::json* text, const std::string& source,
                   SceneData& out, std::vector<std::string>& errors, std::vector<std::string>& chain);
    // Takes the template's document; its name, or nullopt (errors appended).
    std::optional<std::string> addTemplate(nlohmann::json&& j, const std::string& source,
                                           std::vector<std::string>& errors);
    // Adds every template of a template file's document; (name, source) pairs appended to names.
    bool addTemplateDocument(nlohmann::json& j, const std::string& source,
                             std::vector<std::pair<std::string, std::string>>& names,
                             std::vector<std::string>& errors);
    bool buildTemplates(const std::vector<std::pair<std::string, std::string>>& names,
                        std::vector<std::string>& errors);

    World& world_;
    std::map<std::string, TemplateSource, std::less<>> pendingTemplates_;
    std::vector<std::string> building_; // templates being built, to catch cycles
    int instanceCounter_ = 0;
};

// Writes a live object tree as scene-file JSON (references as {"ref": "/path"}), for dumps and
// round trips.
nlohmann::json objectToJson(const GameObject& o);
nlohmann::json valueToJson(const Value& v);

// "#rrggbb", "#rrggbbaa" or a colour name (red, green, blue, white, black, yellow, cyan, magenta,
// grey, orange, brown, purple, lime, clear).
bool parseColourText(std::string_view text, Colour* out);

} // namespace ape
