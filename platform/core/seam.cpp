/*
 * Logs a seam look-up that found nothing, wording the line by where the search was made.
 */
#include "platform/core/seam.hpp"

#include "platform/log/log.hpp"

namespace ape::detail {

void reportMissingSeam(const Behaviour& caller, std::string_view implementer, const GameObject* on,
                       bool inScene) {
    World& w = caller.world();
    const std::string& who = caller.typeInfo().name;
    std::string key = who + "|" + std::string(implementer);
    // The object is not part of the key, so a second object lacking the same implementer stays
    // silent until the scene unloads.
    if (!w.systemOrAdd<SeamNotices>().first(key)) return;
    if (inScene)
        log(who, ": no ", implementer, " in the scene; its calls are skipped");
    else if (on)
        log(who, ": no ", implementer, " on ", on->path(), "; its calls are skipped");
    else
        log(who, ": no ", implementer, " (no object to look on); its calls are skipped");
}

} // namespace ape::detail
