/*
 * Publishes the scene's advertising setting through a static as the component awakes, and
 * deactivates two objects when it is off.
 */
#include "Scripts/UASetAds.h"

#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"

using namespace engine;

namespace zorvan {

bool UASetAds::_adsEnabled = false;

void UASetAds::Awake() {
    // Copied before the early return, so the static is right with ads on as well as off.
    _adsEnabled = adsEnabled;
    if (adsEnabled) return;
    bannerBG->SetActive(false);
    ttpManager->SetActive(false);
}

void UASetAds::Register() {
    RegisterType<UASetAds, Behaviour>("UASetAds", [](TypeBuilder<UASetAds>& t) {
        t.field("adsEnabled", &UASetAds::adsEnabled)
            .field("bannerBG", &UASetAds::bannerBG)
            .field("ttpManager", &UASetAds::ttpManager)
            .statics([] { _adsEnabled = false; });
    });
}

}  // namespace zorvan
