/*
 * Turns the content index into a map from scene names to files and a list of template files, with
 * paths joined to the content folder. open reads index.json and hands its text to openText, which
 * starts from an empty state and fills the members while it checks the document, so after a
 * failure they may hold a part of it.
 */
#include "platform/scene/content.hpp"

#include "platform/scene/content_file.hpp"

#include <nlohmann/json.hpp>

namespace ape {

namespace fs = std::filesystem;
using json = nlohmann::json;

bool Content::open(const fs::path& dir, std::string* error) {
    fs::path index = dir / "index.json";
    std::string text;
    if (!readContentFile(index, &text, error)) {
        scenes_.clear();
        templates_.clear();
        dir_ = dir;
        return false;
    }
    return openText(text, dir, error);
}

bool Content::openText(std::string_view text, const fs::path& dir, std::string* error) {
    scenes_.clear();
    templates_.clear();
    // The default goes in first and stands when the index has no firstScene key.
    firstScene_ = "MainMenu";
    dir_ = dir;
    const std::string index = (dir / "index.json").string();
    json j;
    if (!parseContentJson(text, index, j, error)) return false;
    auto bad = [&](const std::string& what) {
        if (error) *error = index + ": " + what;
        return false;
    };
    if (!j.is_object()) return bad("expected an object with \"scenes\"");
    if (!j.contains("scenes") || !j["scenes"].is_object())
        return bad("scenes: expected an object of name: file");
    for (auto& [name, file] : j["scenes"].items()) {
        if (!file.is_string() || file.get<std::string>().empty())
            return bad("scenes." + name + ": expected a file name");
        scenes_[name] = dir / file.get<std::string>();
    }
    if (scenes_.empty()) return bad("scenes: the index names no scene, so the game has none to start in");
    if (j.contains("templates")) {
        if (!j["templates"].is_array()) return bad("templates: expected an array of file names");
        for (auto& f : j["templates"]) {
            if (!f.is_string() || f.get<std::string>().empty()) return bad("templates: expected a file name");
            templates_.push_back(dir / f.get<std::string>());
        }
    }
    if (j.contains("firstScene")) {
        if (!j["firstScene"].is_string()) return bad("firstScene: expected a scene name");
        firstScene_ = j["firstScene"].get<std::string>();
        // Needs scenes_ filled above, whatever order the keys have in the file.
        if (!scenes_.count(firstScene_))
            return bad("firstScene: no scene named \"" + firstScene_ + "\" in scenes");
    }
    return true;
}

std::vector<std::string> Content::sceneNames() const {
    std::vector<std::string> out;
    // The map is ordered, so the names come out sorted and not in the order of the file.
    for (auto& [n, f] : scenes_)
        out.push_back(n);
    return out;
}

std::optional<fs::path> Content::sceneFile(std::string_view name) const {
    // std::less<> in the map's type allows this lookup by string_view without building a string.
    auto it = scenes_.find(name);
    if (it == scenes_.end()) return std::nullopt;
    return it->second;
}

fs::path Content::defaultDir() {
#ifdef APE_CONTENT_DIR
    return fs::path(APE_CONTENT_DIR);
#else
    return fs::path("content");
#endif
}

} // namespace ape
