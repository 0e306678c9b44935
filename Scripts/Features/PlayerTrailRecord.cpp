/*
 * Lengthens a list of positions behind a moving object; Start must seed it, since FixedUpdate
 * measures from the last entry and does nothing while there is none.
 */
#include "Scripts/Features/PlayerTrailRecord.h"

#include "engine/core/Transform.h"
#include "engine/core/reflection/TypeBuilder.h"

using namespace engine;

namespace zorvan {

Ref<PlayerTrailRecord> PlayerTrailRecord::inst;

void PlayerTrailRecord::Awake() { inst = this; }

// The trail starts at the world origin, wherever the leader stands.
void PlayerTrailRecord::Start() { milestones.push_back(Vector3::zero); }

void PlayerTrailRecord::FixedUpdate() {
    if (milestones.empty()) return;
    const Vector3 at = transform()->position();
    dstFromMile = Vector3::Distance(at, milestones.back());
    if (dstFromMile <= 1.0f) return;
    // The crumb, not the object's position, is what the next distance is measured from: at z = 1.2
    // facing +z it lands at z = 0.2.
    lastMile = at - transform()->forward();
    milestones.push_back(lastMile);
}

void PlayerTrailRecord::Register() {
    RegisterType<PlayerTrailRecord, Behaviour>("PlayerTrailRecord", [](TypeBuilder<PlayerTrailRecord>& t) {
        t.field("milestones", &PlayerTrailRecord::milestones)
            .field("dstFromMile", &PlayerTrailRecord::dstFromMile)
            .field("lastMile", &PlayerTrailRecord::lastMile)
            .statics([] { inst.reset(); });
    });
}

}  // namespace zorvan
