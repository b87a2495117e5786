#pragma once
// The attack component of the player: aim mode and the camera points, the knock-back when hit,
// the pause key, and the player's own attacks (a melee combo of up to three swings, or rifle
// shots in aim mode) created as attack objects at the attack point.
#include "game/status/seams.hpp"
#include "platform/core/world.hpp"

#include <string>
#include <vector>

namespace game {

class CharacterMotorC;
class StatusC;

class AttackTriggerC : public ape::Behaviour, public WeaponLoadout, public PlayerCamera {
    APE_TYPE(AttackTriggerC)
  public:
    // How the ape moves while it swings.
    enum class WhileAttack { MeleeFwd, Immobile, WalkFree };

    // The character's voices.
    struct AtkSound {
        ape::SoundRef hurtVoice;
        static void reflect(ape::RecordBuilder<AtkSound>& r);
    };

    static constexpr int kComboSwings = 3;
    static constexpr float kKnockSpeed = 6;   // knock-back: this many times the hit direction per second
    static constexpr float kKnockTime = 0.2f; // seconds of knock-back
    static constexpr float kLungeSpeed = 3;   // forward step of a swing in MeleeFwd mode
    static constexpr int kBurstShots = 3;
    // Each swing or shot turns the ape to the nearest enemy this near and this far off its facing
    // (degrees either side): a thumb on a phone cannot aim as finely as a mouse. A foe at arm's
    // length is faced whichever side it is on.
    static constexpr float kSwingReach = 3.5f, kSwingCone = 180;
    static constexpr float kShotReach = 25, kShotCone = 40;

    ape::Ref<ape::GameObject> mainModel;
    ape::Ref<ape::GameObject> playerCam;
    ape::Ref<ape::GameObject> aimIcon;     // the crosshair image
    ape::Ref<ape::GameObject> zoomPoint;   // camera pose in aim mode
    ape::Ref<ape::GameObject> normalPoint; // camera pose otherwise
    ape::Ref<ape::GameObject> attackPoint;
    ape::TemplateRef attackPointPrefab;
    ape::TemplateRef attackPrefab;    // the melee swing; "Melee" when the scene sets none
    ape::TemplateRef bulletPrefab;    // the rifle shot; "BulletC" when the scene sets none
    ape::Ref<ape::GameObject> muzzle; // muzzle flash, shown while a shot is fired
    bool burst = false;               // a shot fires a burst of three
    bool useKinemo = false;
    bool isCasting = false;
    bool flinch = false;
    bool allowFlinch = true;
    bool zooming = false;
    bool canAim = true; // the weapon in hand can be raised to aim (weapon switching sets it)
    bool freeze = false;
    bool atkDelay = false;
    float aimIconSize = 40;
    ape::Vec3 knock{0.0f};
    float attackSpeed = 0.15f;
    float atkDelay1 = 0.1f;
    float skillDelay = 0.3f;
    float skillIconSize = 80;
    std::vector<ape::AnimClipRef> attackCombo = std::vector<ape::AnimClipRef>(kComboSwings);
    std::vector<ape::SoundRef> attackVoice = std::vector<ape::SoundRef>(kComboSwings);
    std::vector<ape::AnimClipRef> skillAnimation = std::vector<ape::AnimClipRef>(3);
    std::vector<ape::TemplateRef> skillPrefab = std::vector<ape::TemplateRef>(3);
    std::vector<std::string> skillIcon = std::vector<std::string>(3);
    std::vector<int> manaCost = std::vector<int>(3);
    ape::AnimClipRef hurt;
    AtkSound sound;
    int str = 0;
    int matk = 0;
    WhileAttack whileAttack = WhileAttack::MeleeFwd;
    int comboStep = 0; // swings done in the running combo

    void Flinch(ape::Vec3 direction);
    void changeWeaponMode();
    void gunMode();
    void meleeMode();
    void WhileAttackSet(int value);
    // The attack button: a swing (or the next swing of a running combo), or a shot in aim mode.
    void Attack();

    ape::Routine KnockBack();
    ape::Routine MeleeCombo();
    ape::Routine Shoot();

    // What weapon switching hands over.
    void holdWeapon(ape::GameObject* point, bool burstFire, ape::GameObject* muzzleFlash) override;
    void setAimable(bool aimable) override;
    void setFirstSwing(const ape::AnimClipRef& clip) override;
    void setFirstVoice(const ape::SoundRef& voice) override;
    void setAttackObject(const ape::TemplateRef& shot) override;
    ape::GameObject* attackModel() const override { return mainModel.get(); }
    ape::GameObject* ownCamera() const override { return playerCam.get(); }

    // The input that counts as the attack button this frame.
    static bool attackPressed(const ape::Input& in);
    static constexpr const char* kAimKey = "Q"; // the desktop's aim toggle, beside the HUD's button

    void onCreate() override;
    void onUpdate() override;
    void onDisable() override;

  private:
    void followOnMinimap();
    void applyZoom();
    // Turns the ape to the nearest enemy in reach and cone; that enemy, or null.
    ape::GameObject* faceNearestFoe(float reach, float cone);
    void setControl();
    // An attack object at the point, facing the way the point faces, or toward the target if given.
    ape::GameObject* createAttack(const ape::TemplateRef& prefab, ape::GameObject* at,
                                  ape::GameObject* target = nullptr);
    void playClip(const ape::AnimClipRef& clip);
    void playVoice(const ape::SoundRef& voice);
    CharacterMotorC* motor() const;
    StatusC* status() const;

    bool knocked_ = false;  // a knock-back holds the motor
    bool swinging_ = false; // an immobile or lunging swing holds the motor
    bool queued_ = false;   // the button was pressed again during a swing
};

} // namespace game

APE_ENUM(game::AttackTriggerC::WhileAttack, "MeleeFwd", "Immobile", "WalkFree")
