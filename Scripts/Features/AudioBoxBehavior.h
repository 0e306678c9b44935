/*
 * Declares a sound box that can be reached in two ways: through its instance methods, or through
 * static ones that need no reference to it. Groups hold interchangeable variants of one sound,
 * while each footstep has a single clip.
 */
#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/reflection/EnumNames.h"

namespace engine {
struct AudioClip;
class AudioSource;
}  // namespace engine

namespace zorvan {

// The numbers are explicit, so reordering the names does not change their values.
enum class SoundFX_Type { None = 0, Footstep_Special = 1, Footstep_Simple = 2 };

// The scene's one sound-effect box: groups of clips played as one-shots on a single source.
class AudioBoxBehavior : public engine::Behaviour {
public:
    using Clip = std::shared_ptr<engine::AudioClip>;
    using ClipGroup = std::vector<Clip>;

    static engine::Ref<AudioBoxBehavior> inst;

    // Needed by every play call, which uses it without a null test.
    engine::Ref<engine::AudioSource> src;
    ClipGroup punchHit;
    ClipGroup punchBlock;
    ClipGroup explosion;
    ClipGroup rifleShot;
    ClipGroup heavyShot;
    ClipGroup damageVoice;
    ClipGroup whoosh;
    ClipGroup coinPickup;
    ClipGroup energyPickup;
    Clip footstep_simple;
    Clip footstep_special;

    void PlayPunchHitSFX();
    void PlayPunchBlockSFX();
    void PlayExplosionSFX();
    void PlayRifleShotSFX();
    void PlayHeavyShotSFX();
    void PlayDamageVoiceSFX();
    void PlayWhooshSFX();

    static void OnPlayPunchHit();
    static void PlayCoinSFX();
    static void PlayEnergySFX();
    static void OnPlaySFX(SoundFX_Type _type);

    void Awake() override;

    static void Register();

private:
    // Private: outside callers go through OnPlaySFX, which first checks that a box exists.
    void PlaySFX(SoundFX_Type _type);
    void PlayRandom(const ClipGroup& group, float volume);
};

}  // namespace zorvan

// Must list the same names as the enum above, so a new value has to be added in both places.
ENGINE_ENUM_NAMES(zorvan::SoundFX_Type, None, Footstep_Special, Footstep_Simple);
