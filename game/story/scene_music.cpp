/*
 * Claims the clip as the world's music on enable and releases it on disable; claimed_ pairs the
 * two calls, so a release follows only a claim.
 */
#include "game/story/scene_music.hpp"

#include "platform/audio/audio.hpp"

namespace game {

void SceneMusic::onEnable() {
    if (!clip || claimed_) return;
    ape::AudioSystem::of(world()).claimMusic(clip.name, volume);
    claimed_ = true;
}

void SceneMusic::onDisable() {
    if (!claimed_) return;
    ape::AudioSystem::of(world()).releaseMusic(clip.name);
    claimed_ = false;
}

APE_REGISTER(SceneMusic, t) {
    t.field("clip", &SceneMusic::clip).field("volume", &SceneMusic::volume);
}

} // namespace game
