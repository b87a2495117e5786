/*
 * Switches the world from one scene to another, either at once or through a single waiting request
 * held in pending_. Each switch goes through apply, which unloads the old scene, builds the new
 * one and runs the onLoaded callbacks. loadScene reads the file up front and defers at most the
 * switch; loadSceneAsync defers the reading too, leaving beginFrame to read and count frames and
 * endFrame to switch. The check methods build objects, destroy them again and return the errors
 * without touching errors_.
 */
#include "platform/scene/scene_manager.hpp"

#include "platform/log/log.hpp"

#include <algorithm>

namespace ape {

bool SceneManager::openContent(World& w, const std::filesystem::path& dir) {
    errors_.clear();
    std::string err;
    contentOpen_ = content_.open(dir, &err);
    if (!contentOpen_) {
        errors_.push_back(err);
        log(err);
        return false;
    }
    SceneLoader loader(w);
    // Template errors make this return false but leave contentOpen_ true, so scenes can still be
    // looked up and loaded.
    bool ok = loader.loadTemplateFiles(content_.templateFiles(), errors_);
    for (auto& e : errors_)
        log(e);
    return ok;
}

bool SceneManager::readScene(World& w, std::string_view name, SceneData& data) {
    errors_.clear();
    auto file = contentOpen_ ? content_.sceneFile(name) : std::nullopt;
    if (!file) {
        std::string line =
            "Scene '" + std::string(name) + "' couldn't be loaded: it is not in the content index";
        errors_.push_back(line);
        log(line);
        return false;
    }
    SceneLoader loader(w);
    if (!loader.loadSceneFile(*file, data, errors_)) {
        for (auto& e : errors_)
            log(e);
        log("Scene '", name, "' was not loaded: its content has ", errors_.size(), " error(s)");
        return false;
    }
    return true;
}

std::vector<std::string> SceneManager::checkScene(World& w, std::string_view name) {
    SceneData data;
    auto file = contentOpen_ ? content_.sceneFile(name) : std::nullopt;
    std::vector<std::string> errors;
    if (!file) {
        errors.push_back("Scene '" + std::string(name) + "' is not in the content index");
        return errors;
    }
    SceneLoader loader(w);
    if (loader.loadSceneFile(*file, data, errors)) errors = buildWithoutHooks(w, data.roots);
    return errors;
}

std::vector<std::string> SceneManager::buildWithoutHooks(World& w, const std::vector<ObjectDesc>& roots) {
    // Fields are set as a load would set them, but nothing is brought live, so no game code runs.
    Instantiator inst(w);
    std::vector<GameObject*> built;
    for (auto& r : roots)
        built.push_back(inst.add(r));
    auto errors = inst.finish(false);
    for (GameObject* o : built)
        w.destroyNow(o);
    return errors;
}

std::vector<std::string> SceneManager::checkTemplates(World& w) {
    std::vector<std::string> errors;
    for (auto& [name, t] : w.templates())
        for (auto& e : buildWithoutHooks(w, {t->root}))
            errors.push_back(e);
    return errors;
}

bool SceneManager::betweenFrames(const World& w) const {
    // Before the first endFrame no frame is recorded, so a count of 0 means none has run.
    // Afterwards, with 7 recorded, a count of 7 is between frames and 8 is inside one.
    return sawEndFrame_ ? w.time().frameCount == lastEndedFrame_ : w.time().frameCount == 0;
}

bool SceneManager::loadScene(World& w, std::string_view name) {
    SceneData data;
    // Reading comes first, so a broken scene returns false with the current scene and any waiting
    // load untouched.
    if (!readScene(w, name, data)) return false;
    if (!betweenFrames(w)) {
        // The caller's hooks finish first; the switch happens at the end of this frame.
        pending_ = std::make_unique<Pending>();
        pending_->scene = std::string(name);
        pending_->data = std::move(data);
        pending_->read = true;
        return true;
    }
    // A load still waiting would otherwise replace this scene at a later endFrame.
    pending_.reset();
    return apply(w, std::string(name), data);
}

std::shared_ptr<const SceneLoadOperation> SceneManager::loadSceneAsync(World& w, std::string_view name) {
    (void)w;
    auto op = std::make_shared<SceneLoadOperation>();
    op->scene = std::string(name);
    // An unknown name returns an operation already failed and done, and leaves any waiting load in
    // place.
    if (!contentOpen_ || !content_.sceneFile(name)) {
        std::string line =
            "Scene '" + std::string(name) + "' couldn't be loaded: it is not in the content index";
        errors_ = {line};
        log(line);
        op->failed = true;
        op->done = true;
        return op;
    }
    pending_ = std::make_unique<Pending>();
    pending_->scene = std::string(name);
    pending_->op = op;
    return op;
}

bool SceneManager::loadSceneData(World& w, const std::string& name, const SceneData& data) {
    pending_.reset();
    return apply(w, name, data);
}

bool SceneManager::apply(World& w, const std::string& name, const SceneData& data) {
    w.unloadScene();
    w.sceneName = name;
    current_ = name;
    std::vector<std::string> errors;
    // The old scene is already gone here, so errors are logged and make the result false, but
    // nothing is rolled back and the callbacks still run.
    SceneLoader::instantiate(w, data, errors);
    for (auto& e : errors)
        log(e);
    errors_ = std::move(errors);
    auto callbacks = onLoaded; // a callback may add callbacks
    for (auto& f : callbacks)
        if (f) f(name);
    return errors_.empty();
}

void SceneManager::beginFrame(World& w) {
    if (!pending_ || !pending_->op) return;
    Pending& p = *pending_;
    ++p.frames;
    // The file is read on the second counted frame; a failure ends the operation before anything
    // is unloaded.
    if (!p.read && p.frames >= 2) {
        if (!readScene(w, p.scene, p.data)) {
            p.op->failed = true;
            p.op->done = true;
            pending_.reset();
            return;
        }
        p.read = true;
    }
    int total = std::max(1, asyncFrames);
    // With asyncFrames at 5, frame 2 gives 0.9 * 2 / 5 = 0.36 and frame 5 gives 0.9; only endFrame
    // sets 1, after the switch.
    p.op->progress = std::min(0.9f, 0.9f * static_cast<float>(p.frames) / static_cast<float>(total));
}

void SceneManager::endFrame(World& w) {
    if (pending_) {
        // A deferred loadScene has no operation and is ready at once. An asynchronous load also
        // needs its data: with asyncFrames at 1, it still waits for the read on frame 2.
        bool ready = !pending_->op || (pending_->read && pending_->frames >= asyncFrames);
        if (ready) {
            // Moved out first, so a load requested during apply becomes a new waiting request
            // instead of destroying the data in use.
            auto p = std::move(pending_);
            apply(w, p->scene, p->data);
            if (p->op) {
                p->op->progress = 1;
                p->op->done = true;
            }
        }
    }
    sawEndFrame_ = true;
    lastEndedFrame_ = w.time().frameCount;
}

} // namespace ape
