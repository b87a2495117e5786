/*
 * Registers the probe's handler methods under their string names, so that messages addressed by
 * name can find them.
 */
#include "fixture.hpp"

namespace statustest {

APE_REGISTER(MessageProbe, t) {
    t.method("Flinch", &MessageProbe::Flinch)
        .method("GetHP", &MessageProbe::GetHP)
        .method("PlayAnim", &MessageProbe::PlayAnim)
        .method("LearnSkillByLevel", &MessageProbe::LearnSkillByLevel);
}

} // namespace statustest
