/*
 * Keeps a combatant's numbers and applies whatever changes them. Both damage entry points choose a
 * defence sum and share applyHit, which lowers health and, at zero, goes through Death to die,
 * where the mission is told and the object is replaced by its death body. Experience runs through
 * a loop of level steps, followed by messages to learn skills. Timed effects are routines, each
 * guarded by a bool that is set while it runs, so a repeated effect is ignored until the first one
 * ends. Much of the arithmetic is done in 64 bits and clamped back to int.
 */
#include "game/status/status_c.hpp"

#include "game/status/arith.hpp"
#include "game/status/kit.hpp"
#include "game/status/new_health_bar_c.hpp"
#include "game/status/seams.hpp"
#include "platform/anim/animator.hpp"
#include "platform/camera/camera.hpp"
#include "platform/log/log.hpp"
#include "platform/store/settings_store.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace game {

void StatusC::elem::reflect(ape::RecordBuilder<elem>& r) {
    r.field("elementName", &elem::elementName).field("effective", &elem::effective);
}

void StatusC::resist::reflect(ape::RecordBuilder<resist>& r) {
    r.field("poisonResist", &resist::poisonResist)
        .field("silenceResist", &resist::silenceResist)
        .field("webResist", &resist::webResist)
        .field("stunResist", &resist::stunResist);
}

void StatusC::onStart() {
    questM = ape::findSeam<MissionEvents>(world());
    if (minimapMark) minimapMark->setActive(true);
}

// ---- Damage

int StatusC::effectiveOf(int element) const {
    if (element < 0 || element >= static_cast<int>(elementEffective.size())) {
        // A hit must not read past the table; an unknown element counts as neutral.
        ape::log("StatusC on ", gameObject().name, ": no element entry ", element, ", using 100");
        return 100;
    }
    // The entry is a percentage: 100 leaves the reduced damage as it is, 150 adds half, and 50
    // halves it.
    return elementEffective[static_cast<std::size_t>(element)].effective;
}

// Shared path of physical and magic hits. The returned text is the damage dealt, or "Evaded". For
// amount 50, defence 20 and an element at 150 percent, reduced is 30, scaled is 4500 and the
// damage is 45.
std::string StatusC::applyHit(int amount, int element, long long defence, bool physical) {
    // Once dead is set, a further hit changes nothing and cannot start a second death. The caller
    // gets the raw amount back as text.
    if (dead) return std::to_string(amount);
    if (dodge) return "Evaded";
    // 64-bit so that extreme statistics saturate instead of wrapping; results match 32-bit
    // arithmetic wherever that does not overflow.
    long long reduced = static_cast<long long>(amount) - defence;
    long long scaled = reduced * effectiveOf(element);
    int damage = arith::clamp32(scaled / 100);
    // Only physical hits flash the hurt image, and only for the player. It is shown before the
    // death check, so a fatal blow shows it too.
    if (physical && gameObject().tag == "Player")
        if (auto* bar = get<NewHealthBarC>()) bar->showHurtImage();
    // The test is on the scaled value, so anything below one full point becomes 1. It also covers
    // a defence above the amount: amount 10 against defence 30 at 100 percent gives -2000, which
    // would otherwise heal 20.
    if (scaled < 100) damage = 1;
    health = arith::clamp32(static_cast<long long>(health) - damage);
    if (health <= 0) {
        health = 0;
        // The component is disabled and dead is set before Death() runs, so a hit that arrives
        // while the death is being handled is turned away at the top of this method.
        setEnabled(false);
        dead = true;
        Death();
    }
    // This is the full damage, not the health lost: a hit of 45 on a character with 5 health left
    // returns "45".
    return std::to_string(damage);
}

std::string StatusC::OnDamage(int amount, int element) {
    // The first term is widened so that the whole sum is formed in 64 bits. buffDef is read at the
    // moment of the hit, so a barrier counts as soon as holdBuff has set it.
    long long defence = static_cast<long long>(def) + addDef + buffDef;
    return applyHit(amount, element, defence, true);
}

std::string StatusC::OnMagicDamage(int amount, int element) {
    // The magic counterpart uses its own three terms. Passing false keeps the hurt image away.
    long long defence = static_cast<long long>(mdef) + addMdef + buffMdef;
    return applyHit(amount, element, defence, false);
}

// ---- Healing, experience, levels

void StatusC::Heal(int hp, int mp) {
    // Each sum is capped at its maximum: health 90 of 100 healed by 30 ends at 100. The comparison
    // is made in 64 bits, before the value is narrowed to int.
    long long h = static_cast<long long>(health) + hp;
    health = h < maxHealth ? static_cast<int>(h) : maxHealth;
    long long m = static_cast<long long>(mana) + mp;
    mana = m < maxMana ? static_cast<int>(m) : maxMana;
}

// Spends exp on levels until it falls below maxExp and returns the number of steps. With exp 250
// and maxExp 100, the first step leaves 150 against 125, the second leaves 25 against 156, and the
// result is 2.
int StatusC::stepLevels() {
    // Carried-over experience may reach several levels; a loop rather than the LevelUp ->
    // gainEXP(0) recursion keeps a huge gain from exhausting the stack.
    int steps = 0;
    while (exp >= maxExp) {
        if (maxExp <= 0) {
            // Would level up forever.
            ape::log("StatusC on ", gameObject().name, ": maxExp ", maxExp, " is not positive, using 1");
            maxExp = 1;
            // The condition is tested again with the new threshold instead of stepping at once, so
            // exp 0 with maxExp 0 gains no level.
            continue;
        }
        levelStep(exp - maxExp);
        ++steps;
    }
    return steps;
}

// Must run after the stepping is finished, because level is read at sending time. Two steps from
// level 1 send two messages, both carrying 3.
void StatusC::learnSkills(int steps) {
    // Every level step ends by asking the skill window for the skills of the level reached.
    for (int i = 0; i < steps; ++i)
        gameObject().sendMessage("LearnSkillByLevel", ape::Value::of(level));
}

void StatusC::gainEXP(int gain) {
    // A negative gain lowers exp but takes no level away, since stepLevels only moves upwards.
    exp = arith::clamp32(static_cast<long long>(exp) + gain);
    learnSkills(stepLevels());
}

// Performs one level step without sending messages, so that stepLevels can repeat it cheaply.
// Callers must pass what is left after paying for the level, since nothing is subtracted here.
void StatusC::levelStep(int remainingEXP) {
    level = arith::clamp32(static_cast<long long>(level) + 1);
    statusPoint = arith::clamp32(static_cast<long long>(statusPoint) + 5);
    exp = remainingEXP;
    // Integer division drops the fraction: 100 becomes 125, then 156. Thresholds of 1 to 3 do not
    // grow at all.
    maxExp = arith::clamp32(static_cast<long long>(maxExp) * 125 / 100);
    maxHealth = arith::clamp32(static_cast<long long>(maxHealth) + 20);
    // The maximum is raised first, so a level step also refills health to the new value. Mana
    // follows the same order.
    health = maxHealth;
    maxMana = arith::clamp32(static_cast<long long>(maxMana) + 10);
    mana = maxMana;
}

void StatusC::LevelUp(int remainingEXP) {
    levelStep(remainingEXP);
    // The first level is granted without checking exp. The 1 counts that step, and the leftover
    // experience may add more.
    learnSkills(1 + stepLevels());
}

// Rebuilds both totals from their parts instead of adding to the old totals, so calling it again
// with the same inputs gives the same result. Call it after changing atk, matk, a buff or a weapon
// value, because the totals do not follow by themselves.
void StatusC::CalculateAttack() {
    addAtk = arith::clamp32(static_cast<long long>(atk) + buffAtk + weaponAtk);
    addMatk = arith::clamp32(static_cast<long long>(matk) + buffMatk + weaponMatk);
}

void StatusC::CalculateStatus() {
    CalculateAttack();
    maxHealth = arith::clamp32(maxHealth + static_cast<long long>(maxHealth) * addHPpercent / 100);
    maxMana = arith::clamp32(maxMana + static_cast<long long>(addMPpercent) * maxMana / 100);
    // Current values are only cut down to the maxima and never raised, so a recalculation does not
    // heal.
    if (health >= maxHealth) health = maxHealth;
    if (mana >= maxMana) mana = maxMana;
}

// ---- Death

namespace {
// The player's camera rides on it; gone with the body it would leave the failed box over a black
// screen, so the cameras it was seen through stay where they are.
void leaveCameras(ape::GameObject& body) {
    // Cameras that are switched off go with the body. One sitting on the body itself is skipped,
    // since it cannot be detached from its own object.
    for (ape::Camera* cam : body.getAllInChildren<ape::Camera>())
        if (cam->isActiveAndEnabled() && &cam->gameObject() != &body)
            cam->gameObject().setParent(nullptr, true);
}
} // namespace

// Common end of both Death overloads, where a null reason means an ordinary death. The order
// matters: cameras are detached and the mission is told before the object is destroyed, and the
// death body comes last.
void StatusC::die(const std::string* reason) {
    ape::GameObject& self = gameObject();
    if (self.tag == "Player") {
        leaveCameras(self);
        // Looked up at the first frame; a death before that looks again.
        if (!questM) questM = ape::findSeam<MissionEvents>(*this);
        if (questM && reason)
            questM->GameOver(*reason);
        else if (questM)
            questM->GameOver();
    }
    // A death with a stated reason is not reported as a kill. This test goes by the object's name,
    // whereas the one above goes by its tag.
    if (!reason && self.name != "Player") {
        questM = ape::findSeam<MissionEvents>(*this);
        if (questM) questM->targetKilled(self.name);
    }
    // The transform is still read below for the death body, so this relies on destroy not freeing
    // the object at once.
    world().destroy(&self);
    if (!deathBody) {
        ape::log("This Object didn't assign the Death Body");
        return;
    }
    // The body takes over position and rotation but starts 0.7 higher, so a character at height 2
    // leaves it at 2.7.
    world().instantiate(*deathBody.ptr, self.transform.position() + ape::Vec3(0, 0.7f, 0),
                        self.transform.rotation());
}

void StatusC::Death() {
    die(nullptr);
}

void StatusC::Death(std::string deathReason) {
    // The pointer refers to this method's own copy of the text, which lives until die returns.
    die(&deathReason);
}

// Removes the prey directly instead of through its Death(), so no death body appears from there.
// The mission is told here for that reason.
void StatusC::FuriousKill(ape::GameObject* prey, ape::GameObject* /*deathModel*/) {
    if (!prey) return;
    questM = ape::findSeam<MissionEvents>(*this);
    std::string name = prey->name;
    // The mission gets a lower-case copy, and the prey's own name is untouched. The unsigned char
    // parameter matters because std::tolower is undefined for negative char values.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (questM) questM->targetKilled(name);
    world().destroy(prey);
}

// ---- Status effects

bool StatusC::chanceTest(int resistance) {
    // Resistance 30 leaves a chance of 70. At 100 or more the state never takes hold, and at 0 or
    // below it always does.
    long long chance = 100 - static_cast<long long>(resistance);
    if (chance <= 0) return false;
    return random().range(0, 100) <= chance;
}

// The effect becomes a child of this object, so it moves along with the character. A missing
// template gives an empty reference, which removeEffect accepts, so callers need no test of their
// own.
ape::Ref<ape::GameObject> StatusC::placeEffect(const ape::TemplateRef& effect, bool takeOwnRotation) {
    if (!effect) return nullptr;
    ape::Quat rot = takeOwnRotation ? transform().rotation() : effect.ptr->root.rotation;
    return world().instantiate(*effect.ptr, transform().position(), rot, &gameObject());
}

namespace {
void removeEffect(ape::World& w, const ape::Ref<ape::GameObject>& fx) {
    // The effect may have disappeared during the caller's wait.
    if (fx) w.destroy(fx.get());
}
} // namespace

// The numbers follow the order of AbStat, from 0 for Poison to 3 for WebbedUp, so reordering the
// enum changes what callers inflict. Other numbers do nothing. dur is in seconds except for
// poison, where its whole part is the number of ticks.
void StatusC::ApplyAbnormalStat(int statId, float dur) {
    switch (statId) {
    case static_cast<int>(AbStat::Poison): {
        // Rounded down; saturated so a huge or broken duration cannot overflow the conversion.
        double whole = std::floor(static_cast<double>(dur));
        int hurtTime = arith::clamp32(whole);
        start(OnPoison(hurtTime), "OnPoison");
        break;
    }
    case static_cast<int>(AbStat::Silence):
        start(OnSilence(dur), "OnSilence");
        break;
    case static_cast<int>(AbStat::Stun):
        start(OnStun(dur), "OnStun");
        break;
    case static_cast<int>(AbStat::WebbedUp):
        start(OnWebbedUp(dur), "OnWebbedUp");
        break;
    default:
        break;
    }
}

// Numbers 1 to 4 raise defence, magic defence, attack and magic attack. The routines take amount
// before duration, the reverse of this method, and int and float convert silently, so a swapped
// pair would still compile.
void StatusC::ApplyBuff(int statId, float dur, int amount) {
    switch (statId) {
    case 1:
        start(OnBarrier(amount, dur), "OnBarrier");
        break;
    case 2:
        start(OnMagicBarrier(amount, dur), "OnMagicBarrier");
        break;
    case 3:
        start(OnBrave(amount, dur), "OnBrave");
        break;
    case 4:
        start(OnFaith(amount, dur), "OnFaith");
        break;
    default:
        break;
    }
}

ape::Routine StatusC::OnPoison(int hurtTime) {
    if (poison) co_return;
    if (!chanceTest(statusResist.poisonResist)) co_return;
    poison = true;
    // Two percent of maxHealth, fixed at the start: 250 gives 5 per tick. Below 50 the division
    // yields 0, and poison then takes nothing.
    const int tick = arith::clamp32(static_cast<long long>(maxHealth) * 2 / 100);
    if (hurtTime <= 0) {
        // A duration under one second ends here. The flag must be released, or later poison would
        // be refused.
        poison = false;
        co_return;
    }
    // Clearing poison from outside ends the effect early, though the round in progress still takes
    // its health.
    while (poison && hurtTime > 0) {
        ape::Ref<ape::GameObject> fx = placeEffect(poisonEffect, false);
        co_await ape::waitSeconds(0.7f);
        long long h = static_cast<long long>(health) - tick;
        health = h <= 1 ? 1 : arith::clamp32(h); // poison never kills
        removeEffect(world(), fx);
        --hurtTime;
        if (hurtTime == 0) poison = false;
    }
}

ape::Routine StatusC::OnSilence(float dur) {
    if (silence) co_return;
    if (!chanceTest(statusResist.silenceResist)) co_return;
    silence = true;
    // Unlike the poison effect, this one is turned the way the character faces.
    ape::Ref<ape::GameObject> fx = placeEffect(silenceEffect, true);
    co_await ape::waitSeconds(dur);
    removeEffect(world(), fx);
    silence = false;
}

// Shared by stun and web, with the member pointer selecting which flag guards the run. effect and
// clip are references that are still used in a routine that may be suspended, so they must be
// members of this object, as both callers pass, and never temporaries.
ape::Routine StatusC::holdState(bool StatusC::*flag, int resistance, const ape::TemplateRef& effect,
                                const ape::AnimClipRef& clip, float dur) {
    if (this->*flag) co_return;
    if (!chanceTest(resistance)) co_return;
    this->*flag = true;
    freeze = true;
    // The stun effect keeps its template's rotation; the web takes the character's.
    ape::Ref<ape::GameObject> fx = placeEffect(effect, flag == &StatusC::web);
    if (clip) playStateClip(clip);
    co_await ape::waitSeconds(dur);
    removeEffect(world(), fx);
    // Only a clip played on the model's own Animation is stopped here. One handed to the
    // StateAnimation drivers is left to them.
    if (clip && !useKinemo) stopStateClip(clip);
    this->*flag = false;
    freeze = false;
}

ape::Routine StatusC::OnStun(float dur) {
    // Not a coroutine itself: it hands back the routine made by holdState, so the caller starts
    // that one directly.
    return holdState(&StatusC::stun, statusResist.stunResist, stunEffect, stunAnimation, dur);
}

ape::Routine StatusC::OnWebbedUp(float dur) {
    return holdState(&StatusC::web, statusResist.webResist, webbedUpEffect, webbedUpAnimation, dur);
}

// Shared by the four buffs, with one member pointer for the guard flag and one for the value
// raised. No resistance is rolled.
ape::Routine StatusC::holdBuff(bool StatusC::*flag, int StatusC::*buff, int amount, float dur) {
    if (this->*flag) co_return; // neither stacked nor extended
    this->*flag = true;
    this->*buff = amount;
    // Must follow the assignment, because the attack totals are computed from the buff fields.
    // With atk 20, weaponAtk 5 and amount 10, addAtk is 35 during the buff and 25 after it.
    CalculateStatus();
    co_await ape::waitSeconds(dur);
    this->*buff = 0;
    this->*flag = false;
    CalculateStatus();
}

ape::Routine StatusC::OnBarrier(int amount, float dur) {
    // The two barriers work through the defence sums in OnDamage and OnMagicDamage, which read the
    // buff fields directly.
    return holdBuff(&StatusC::barrier, &StatusC::buffDef, amount, dur);
}
ape::Routine StatusC::OnMagicBarrier(int amount, float dur) {
    return holdBuff(&StatusC::mbarrier, &StatusC::buffMdef, amount, dur);
}
ape::Routine StatusC::OnBrave(int amount, float dur) {
    // OnBrave and OnFaith show up in addAtk and addMatk instead, through CalculateAttack.
    return holdBuff(&StatusC::brave, &StatusC::buffAtk, amount, dur);
}
ape::Routine StatusC::OnFaith(int amount, float dur) {
    return holdBuff(&StatusC::faith, &StatusC::buffMatk, amount, dur);
}

void StatusC::playStateClip(const ape::AnimClipRef& clip) {
    // With useKinemo, all StateAnimation drivers on this object are told to play the clip, and the
    // model's Animation is not touched.
    if (useKinemo) {
        for (StateAnimation* driver : gameObject().getAll<StateAnimation>())
            driver->PlayAnim(clip.name);
        return;
    }
    ape::Animation* anim = mainModel ? mainModel->get<ape::Animation>() : nullptr;
    if (!anim) return;
    anim->setLayer(clip.name, 25); // above every movement clip
    anim->play(clip.name);
}

void StatusC::stopStateClip(const ape::AnimClipRef& clip) {
    if (ape::Animation* anim = mainModel ? mainModel->get<ape::Animation>() : nullptr) anim->stop(clip.name);
}

// ---- Snapshot

void StatusC::SaveData() {
    ape::SettingsStore& s = store();
    // Writes a list as one key per entry: {4, 7} under "TempQuestp" becomes TempQuestp0 = 4 and
    // TempQuestp1 = 7. Nothing is erased, so entries from an earlier, longer list remain.
    auto indexed = [&](const char* prefix, const std::vector<int>& values) {
        for (std::size_t i = 0; i < values.size(); ++i)
            s.setInt(prefix + std::to_string(i), values[i]);
    };
    s.setInt("PreviousSave", 10);
    // Writing 0 here without a mission manager would throw away the stored mission.
    if (MissionEvents* m = questM ? questM.get() : ape::findSeam<MissionEvents>(world()))
        s.setInt("Quest", m->getQuestID());
    else
        ape::log("SaveData: no mission manager, \"Quest\" left as it was");
    s.setString("TempName", characterName);
    s.setInt("TempID", characterId);
    s.setInt("TempPlayerLevel", level);
    s.setInt("TempPlayerATK", atk);
    s.setInt("TempPlayerDEF", def);
    s.setInt("TempPlayerMATK", matk);
    s.setInt("TempPlayerMDEF", mdef);
    s.setInt("TempPlayerEXP", exp);
    s.setInt("TempPlayerMaxEXP", maxExp);
    // Only the maxima are written. Current health and mana are not part of the snapshot.
    s.setInt("TempPlayerMaxHP", maxHealth);
    s.setInt("TempPlayerMaxMP", maxMana);
    s.setInt("TempPlayerSTP", statusPoint);

    // A missing kit component saves as empty rather than failing the snapshot.
    const InventoryC* inv = get<InventoryC>();
    const QuestStatC* quests = get<QuestStatC>();
    const SkillWindowC* skills = get<SkillWindowC>();
    s.setInt("TempCash", inv ? inv->cash : 0);
    if (inv) {
        for (std::size_t i = 0; i < inv->itemSlot.size(); ++i) {
            s.setInt("TempItem" + std::to_string(i), inv->itemSlot[i]);
            // The quantity list may be shorter than the slot list, and slots beyond its end are
            // saved with quantity 0.
            int qty = i < inv->itemQuantity.size() ? inv->itemQuantity[i] : 0;
            s.setInt("TempItemQty" + std::to_string(i), qty);
        }
        indexed("TempEquipm", inv->equipment);
    }
    s.setInt("TempWeaEquip", inv ? inv->weaponEquip : 0);
    s.setInt("TempArmoEquip", inv ? inv->armorEquip : 0);
    const std::vector<int> none;
    const std::vector<int>& progress = quests ? quests->questProgress : none;
    const std::vector<int>& slots = quests ? quests->questSlot : none;
    // The size goes with the entries so that a reader can tell current entries from older ones
    // with higher numbers.
    s.setInt("TempQuestSize", static_cast<int>(progress.size()));
    indexed("TempQuestp", progress);
    s.setInt("TempQuestSlotSize", static_cast<int>(slots.size()));
    indexed("TempQuestslot", slots);
    // Three keys are always written, with 0 for a missing skill, so values from an earlier save
    // cannot linger here.
    for (std::size_t i = 0; i < 3; ++i) {
        int v = skills && i < skills->skill.size() ? skills->skill[i] : 0;
        s.setInt("TempSkill" + std::to_string(i), v);
    }
    if (skills) indexed("TempSkillList", skills->skillListSlot);
    ape::log("Saved");
}

// ---- Registration

APE_REGISTER(StatusC, t) {
    // dead and questM are left out: the first is set by a fatal hit and the second is looked up in
    // the scene.
    t.field("characterName", &StatusC::characterName)
        .field("questProgress", &StatusC::questProgress)
        .field("characterId", &StatusC::characterId)
        .field("level", &StatusC::level)
        .field("atk", &StatusC::atk)
        .field("def", &StatusC::def)
        .field("matk", &StatusC::matk)
        .field("mdef", &StatusC::mdef)
        .field("exp", &StatusC::exp)
        .field("maxExp", &StatusC::maxExp)
        .field("maxHealth", &StatusC::maxHealth)
        .field("health", &StatusC::health)
        .field("maxMana", &StatusC::maxMana)
        .field("mana", &StatusC::mana)
        .field("statusPoint", &StatusC::statusPoint)
        .field("minimapMark", &StatusC::minimapMark)
        .field("mainModel", &StatusC::mainModel)
        .field("addAtk", &StatusC::addAtk)
        .field("addDef", &StatusC::addDef)
        .field("addMatk", &StatusC::addMatk)
        .field("addMdef", &StatusC::addMdef)
        .field("addHPpercent", &StatusC::addHPpercent)
        .field("addMPpercent", &StatusC::addMPpercent)
        .field("deathBody", &StatusC::deathBody)
        .field("spawnPointName", &StatusC::spawnPointName)
        .field("buffAtk", &StatusC::buffAtk)
        .field("buffDef", &StatusC::buffDef)
        .field("buffMatk", &StatusC::buffMatk)
        .field("buffMdef", &StatusC::buffMdef)
        .field("weaponAtk", &StatusC::weaponAtk)
        .field("weaponMatk", &StatusC::weaponMatk)
        .field("poison", &StatusC::poison)
        .field("silence", &StatusC::silence)
        .field("web", &StatusC::web)
        .field("stun", &StatusC::stun)
        .field("freeze", &StatusC::freeze)
        .field("dodge", &StatusC::dodge)
        .field("brave", &StatusC::brave)
        .field("barrier", &StatusC::barrier)
        .field("mbarrier", &StatusC::mbarrier)
        .field("faith", &StatusC::faith)
        .field("poisonEffect", &StatusC::poisonEffect)
        .field("silenceEffect", &StatusC::silenceEffect)
        .field("stunEffect", &StatusC::stunEffect)
        .field("webbedUpEffect", &StatusC::webbedUpEffect)
        .field("stunAnimation", &StatusC::stunAnimation)
        .field("webbedUpAnimation", &StatusC::webbedUpAnimation)
        .field("elementEffective", &StatusC::elementEffective)
        .field("statusResist", &StatusC::statusResist)
        .field("useKinemo", &StatusC::useKinemo);
    // Both Death overloads share one name, so each needs its signature spelled out to be told
    // apart.
    t.method("OnDamage", &StatusC::OnDamage)
        .method("OnMagicDamage", &StatusC::OnMagicDamage)
        .method("Heal", &StatusC::Heal)
        .method("gainEXP", &StatusC::gainEXP)
        .method("CalculateStatus", &StatusC::CalculateStatus)
        .method("CalculateAttack", &StatusC::CalculateAttack)
        .overload<void()>("Death", &StatusC::Death)
        .overload<void(std::string)>("Death", &StatusC::Death)
        .method("FuriousKill", &StatusC::FuriousKill)
        .method("ApplyAbnormalStat", &StatusC::ApplyAbnormalStat)
        .method("ApplyBuff", &StatusC::ApplyBuff)
        .method("OnPoison", &StatusC::OnPoison)
        .method("OnSilence", &StatusC::OnSilence)
        .method("OnStun", &StatusC::OnStun)
        .method("OnWebbedUp", &StatusC::OnWebbedUp)
        .method("OnBarrier", &StatusC::OnBarrier)
        .method("OnMagicBarrier", &StatusC::OnMagicBarrier)
        .method("OnBrave", &StatusC::OnBrave)
        .method("OnFaith", &StatusC::OnFaith);
}

} // namespace game
