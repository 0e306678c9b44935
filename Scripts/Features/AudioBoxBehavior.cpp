/*
 * Plays sound effects as one-shots on one audio source. The grouped sounds all pass through
 * PlayRandom, which picks a clip and takes the volume from its caller, while footsteps go through
 * PlaySFX with fixed clips. The static methods forward to inst, which Awake sets, so before that
 * they are silent.
 */
#include "Scripts/Features/AudioBoxBehavior.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/fx/AudioClip.h"
#include "engine/fx/AudioSource.h"

using namespace engine;

namespace zorvan {

// Set in Awake and emptied by the statics callback given in Register.
Ref<AudioBoxBehavior> AudioBoxBehavior::inst;

// If a second box wakes up, it replaces the first one here.
void AudioBoxBehavior::Awake() { inst = this; }

void AudioBoxBehavior::PlayRandom(const ClipGroup& group, float volume) {
    // An empty group is a content fault; a random index into it would be out of range.
    if (group.empty()) {
        Debug::LogWarning("AudioBoxBehavior on \"" + gameObject()->name + "\": a clip group it was asked to play is empty");
        return;
    }
    // The upper bound is exclusive: a group of 3 gives index 0, 1 or 2. The same clip can come up
    // twice in a row.
    const Clip& clip = group[static_cast<size_t>(Random::Range(0, static_cast<int>(group.size())))];
    src->PlayOneShot(clip, volume);
}

// This and the six methods below differ only in their group and all play at full volume. They are
// also registered as ops, unlike the static ones.
void AudioBoxBehavior::PlayPunchHitSFX() { PlayRandom(punchHit, 1.0f); }
void AudioBoxBehavior::PlayPunchBlockSFX() { PlayRandom(punchBlock, 1.0f); }
void AudioBoxBehavior::PlayExplosionSFX() { PlayRandom(explosion, 1.0f); }
void AudioBoxBehavior::PlayRifleShotSFX() { PlayRandom(rifleShot, 1.0f); }
void AudioBoxBehavior::PlayHeavyShotSFX() { PlayRandom(heavyShot, 1.0f); }
void AudioBoxBehavior::PlayDamageVoiceSFX() { PlayRandom(damageVoice, 1.0f); }
void AudioBoxBehavior::PlayWhooshSFX() { PlayRandom(whoosh, 1.0f); }

// Static entry for callers without a reference to the box; with no box the sound is simply
// dropped.
void AudioBoxBehavior::OnPlayPunchHit() {
    if (inst) inst->PlayPunchHitSFX();
}

// Reads the group through inst because a static method has no object of its own. Coins play at
// half volume and energy pickups at three quarters.
void AudioBoxBehavior::PlayCoinSFX() {
    if (inst) inst->PlayRandom(inst->coinPickup, 0.5f);
}

void AudioBoxBehavior::PlayEnergySFX() {
    if (inst) inst->PlayRandom(inst->energyPickup, 0.75f);
}

void AudioBoxBehavior::OnPlaySFX(SoundFX_Type _type) {
    if (inst) inst->PlaySFX(_type);
}

// Footsteps are single clips, so there is no random choice. None and any unlisted value play
// nothing, so a new enum value stays silent until it gets a case here.
void AudioBoxBehavior::PlaySFX(SoundFX_Type _type) {
    switch (_type) {
        case SoundFX_Type::Footstep_Simple: src->PlayOneShot(footstep_simple, 0.35f); break;
        case SoundFX_Type::Footstep_Special: src->PlayOneShot(footstep_special, 0.75f); break;
        default: break;
    }
}

void AudioBoxBehavior::Register() {
    RegisterType<AudioBoxBehavior, Behaviour>("AudioBoxBehavior", [](TypeBuilder<AudioBoxBehavior>& t) {
        t.field("src", &AudioBoxBehavior::src)
            .field("punchHit", &AudioBoxBehavior::punchHit)
            .field("punchBlock", &AudioBoxBehavior::punchBlock)
            .field("explosion", &AudioBoxBehavior::explosion)
            .field("rifleShot", &AudioBoxBehavior::rifleShot)
            .field("heavyShot", &AudioBoxBehavior::heavyShot)
            .field("damageVoice", &AudioBoxBehavior::damageVoice)
            .field("whoosh", &AudioBoxBehavior::whoosh)
            .field("coinPickup", &AudioBoxBehavior::coinPickup)
            .field("energyPickup", &AudioBoxBehavior::energyPickup)
            .field("footstep_simple", &AudioBoxBehavior::footstep_simple)
            .field("footstep_special", &AudioBoxBehavior::footstep_special)
            .op("PlayPunchHitSFX", &AudioBoxBehavior::PlayPunchHitSFX)
            .op("PlayPunchBlockSFX", &AudioBoxBehavior::PlayPunchBlockSFX)
            .op("PlayExplosionSFX", &AudioBoxBehavior::PlayExplosionSFX)
            .op("PlayRifleShotSFX", &AudioBoxBehavior::PlayRifleShotSFX)
            .op("PlayHeavyShotSFX", &AudioBoxBehavior::PlayHeavyShotSFX)
            .op("PlayDamageVoiceSFX", &AudioBoxBehavior::PlayDamageVoiceSFX)
            .op("PlayWhooshSFX", &AudioBoxBehavior::PlayWhooshSFX)
            .statics([] { inst.reset(); });
    });
}

}  // namespace zorvan
