#pragma once
// The scene manager: loads scenes by their name in the content index. A load destroys every object
// not kept across loads (with its hooks), then builds and brings live the new scene's objects and
// sets world.sceneName. A load asked for during a frame happens at the end of that frame, so the
// caller's hooks finish first; a load asked for between frames happens at once (the manager tells
// the two apart from the frames it has seen end, so create it before the first frame, as the app
// does through openContent; until then loads wait for the end of a frame). A scene with broken
// content is refused: its errors are logged and the old scene stays.
#include "platform/core/world.hpp"
#include "platform/scene/content.hpp"
#include "platform/scene/scene_file.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ape {

// An asynchronous load in progress: progress rises from 0 to 1 over a few frames; at 1 the new scene
// is in place and done is set.
struct SceneLoadOperation {
    std::string scene;
    float progress = 0;
    bool done = false;
    bool failed = false;
};

class SceneManager : public System {
  public:
    static SceneManager& of(World& w) { return w.systemOrAdd<SceneManager>(); }

    // Opens a content folder and reads its templates into the world. False with the errors logged
    // (and kept in errors()) when anything was wrong.
    bool openContent(World& w, const std::filesystem::path& dir);
    const Content& content() const { return content_; }
    bool hasContent() const { return contentOpen_; }

    // Loads a scene named in the index. Returns false when the name is unknown or its content is
    // broken (at once for a load between frames; a deferred load reports through errors()).
    bool loadScene(World& w, std::string_view name);
    // Starts an asynchronous load; the operation's progress rises over a few frames.
    std::shared_ptr<const SceneLoadOperation> loadSceneAsync(World& w, std::string_view name);
    bool isLoading() const { return pending_ != nullptr; }
    const std::string& currentScene() const { return current_; }

    // Builds a scene from data already read, as a load does (tests, the runner's inline scenes).
    bool loadSceneData(World& w, const std::string& name, const SceneData& data);

    // Reads a scene's files, checks them and sets every field as a load would, without bringing
    // anything live or touching the current scene; the errors.
    std::vector<std::string> checkScene(World& w, std::string_view name);
    // Builds every template the same way; the errors.
    std::vector<std::string> checkTemplates(World& w);
    // The errors of the last load or content check.
    const std::vector<std::string>& errors() const { return errors_; }

    // Called after each scene load with the scene's name.
    std::vector<std::function<void(const std::string&)>> onLoaded;

    // How many frames an asynchronous load takes at least.
    int asyncFrames = 5;

    void beginFrame(World& w) override;
    void endFrame(World& w) override;

  private:
    bool readScene(World& w, std::string_view name, SceneData& data);
    bool betweenFrames(const World& w) const;
    static std::vector<std::string> buildWithoutHooks(World& w, const std::vector<ObjectDesc>& roots);
    bool apply(World& w, const std::string& name, const SceneData& data);
    Content content_;
    bool contentOpen_ = false;
    std::string current_;
    std::vector<std::string> errors_;
    bool sawEndFrame_ = false;
    std::uint64_t lastEndedFrame_ = 0;
    struct Pending {
        std::string scene;
        std::shared_ptr<SceneLoadOperation> op; // null for a deferred synchronous load
        SceneData data;
        bool read = false;
        int frames = 0;
    };
    std::unique_ptr<Pending> pending_;
};

} // namespace ape
