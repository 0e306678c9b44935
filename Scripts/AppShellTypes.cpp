/*
 * Runs the static Register of six component classes in one call, so the caller need not know them
 * by name.
 */
#include "Scripts/AppShellTypes.h"

#include "Scripts/DebugMenu.h"
#include "Scripts/LevelLoader.h"
#include "Scripts/PrivacySettings.h"
#include "Scripts/UASetAds.h"
#include "Scripts/UIFollowObject.h"

namespace zorvan {

void RegisterAppShellTypes() {
    DebugMenu::Register();
    PrivacySettings::Register();
    SettingsPopup::Register();
    UASetAds::Register();
    LevelLoader::Register();
    UIFollowObject::Register();
}

}  // namespace zorvan
