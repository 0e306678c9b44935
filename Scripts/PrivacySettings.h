#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

namespace zorvan {

// The privacy popup's buttons. Its operations are placeholders the scene binds to; they do nothing.
class PrivacySettings : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> privSetBtn;
    engine::Ref<engine::GameObject> privPolBtn;
    engine::Ref<engine::GameObject> termsOfUseBtn;

    void ShowPrivacySettingsPopup() {}
    void ShowPrivacySettings() {}
    void ShowPrivacyPolicy() {}
    void ShowTermsOfUse() {}

    static void Register();
};

// The settings popup; ShowPrivacy is a placeholder that does nothing.
class SettingsPopup : public engine::Behaviour {
public:
    void ShowPrivacy() {}

    static void Register();
};

}  // namespace zorvan
