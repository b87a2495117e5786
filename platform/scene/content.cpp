#include "platform/scene/content.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace ape {

namespace fs = std::filesystem;
using json = nlohmann::json;

bool Content::open(const fs::path& dir, std::string* error) {
    scenes_.clear();
    templates_.clear();
    dir_ = dir;
    fs::path index = dir / "index.json";
    std::ifstream in(index);
    if (!in) {
        if (error) *error = index.string() + ": cannot read the content index";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    json j = json::parse(ss.str(), nullptr, false, true);
    auto bad = [&](const std::string& what) {
        if (error) *error = index.string() + ": " + what;
        return false;
    };
    if (j.is_discarded() || !j.is_object()) return bad("malformed JSON");
    if (!j.contains("scenes") || !j["scenes"].is_object())
        return bad("scenes: expected an object of name: file");
    for (auto& [name, file] : j["scenes"].items()) {
        if (!file.is_string()) return bad("scenes." + name + ": expected a file name");
        scenes_[name] = dir / file.get<std::string>();
    }
    if (j.contains("templates")) {
        if (!j["templates"].is_array()) return bad("templates: expected an array of file names");
        for (auto& f : j["templates"]) {
            if (!f.is_string()) return bad("templates: expected a file name");
            templates_.push_back(dir / f.get<std::string>());
        }
    }
    if (j.contains("firstScene")) {
        if (!j["firstScene"].is_string()) return bad("firstScene: expected a scene name");
        firstScene_ = j["firstScene"].get<std::string>();
    }
    return true;
}

std::vector<std::string> Content::sceneNames() const {
    std::vector<std::string> out;
    for (auto& [n, f] : scenes_)
        out.push_back(n);
    return out;
}

std::optional<fs::path> Content::sceneFile(std::string_view name) const {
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
