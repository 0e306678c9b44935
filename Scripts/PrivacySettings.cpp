/*
 * Registers two popup components by name, together with their button fields and operations, so
 * that scene content can bind to them. The operations have empty bodies, so nothing happens when
 * one is called.
 */
#include "Scripts/PrivacySettings.h"

#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"

using namespace engine;

namespace zorvan {

void PrivacySettings::Register() {
    RegisterType<PrivacySettings, Behaviour>("PrivacySettings", [](TypeBuilder<PrivacySettings>& t) {
        // Scene content binds to these strings, so changing one breaks the binding although the
        // code still compiles.
        t.field("privSetBtn", &PrivacySettings::privSetBtn)
            .field("privPolBtn", &PrivacySettings::privPolBtn)
            .field("termsOfUseBtn", &PrivacySettings::termsOfUseBtn)
            .op("ShowPrivacySettingsPopup", &PrivacySettings::ShowPrivacySettingsPopup)
            .op("ShowPrivacySettings", &PrivacySettings::ShowPrivacySettings)
            .op("ShowPrivacyPolicy", &PrivacySettings::ShowPrivacyPolicy)
            .op("ShowTermsOfUse", &PrivacySettings::ShowTermsOfUse);
    });
}

void SettingsPopup::Register() {
    RegisterType<SettingsPopup, Behaviour>("SettingsPopup",
                                           [](TypeBuilder<SettingsPopup>& t) { t.op("ShowPrivacy", &SettingsPopup::ShowPrivacy); });
}

}  // namespace zorvan
