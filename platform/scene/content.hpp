#pragma once
// The content folder: content/index.json names every scene (by name, never by path from outside)
// and every template file.
//   {"scenes": {"MainMenu": "scenes/MainMenu.json", ...}, "templates": ["templates/fx.json", ...],
//    "firstScene": "MainMenu"}
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ape {

class Content {
  public:
    // Reads dir/index.json. False with *error set when it is missing or malformed, names no scene,
    // or names a firstScene that is not one of its scenes.
    bool open(const std::filesystem::path& dir, std::string* error);
    // The same from the index's text; files are named relative to dir.
    bool openText(std::string_view text, const std::filesystem::path& dir, std::string* error);
    const std::filesystem::path& dir() const { return dir_; }
    std::vector<std::string> sceneNames() const;
    // The file of a scene named in the index; nullopt for any other name.
    std::optional<std::filesystem::path> sceneFile(std::string_view name) const;
    const std::vector<std::filesystem::path>& templateFiles() const { return templates_; }
    // The index's firstScene, else "MainMenu".
    const std::string& firstScene() const { return firstScene_; }
    std::filesystem::path soundsDir() const { return dir_ / "sounds"; }

    // --content, else the source tree's content/ this build was configured with.
    static std::filesystem::path defaultDir();

  private:
    std::filesystem::path dir_;
    std::map<std::string, std::filesystem::path, std::less<>> scenes_;
    std::vector<std::filesystem::path> templates_;
    std::string firstScene_ = "MainMenu";
};

} // namespace ape
