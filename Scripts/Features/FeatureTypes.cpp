/*
 * Registers a group of feature scripts with the engine's type system in one call, by running each
 * class's own static Register in turn. A script added to the group needs its line here too.
 */
#include "Scripts/Features/FeatureTypes.h"

#include "Scripts/Features/CallbackData.h"
#include "Scripts/Features/IKControlPoint.h"
#include "Scripts/Features/LeftRightHandler.h"
#include "Scripts/Features/ParticleTriggerEventHandler.h"
#include "Scripts/Features/PlayerTrailRecord.h"
#include "Scripts/Features/RecordPositionOverTime.h"
#include "Scripts/Features/TableParticleCollisionDecals.h"

namespace zorvan {

void RegisterFeatureTypes() {
    CallbackData::Register();
    RecordPositionOverTime::Register();
    IKControlPoint::Register();
    LeftRightHandler::Register();
    PlayerTrailRecord::Register();
    ParticleTriggerEventHandler::Register();
    TableParticleCollisionDecals::Register();
}

}  // namespace zorvan
