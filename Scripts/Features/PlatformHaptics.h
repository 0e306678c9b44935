#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/reflection/EnumNames.h"

namespace zorvan {

enum class HapticFeedbackTypes { LIGHT = 0, MEDIUM = 1, HEAVY = 2 };

// The phone's own key-tap feedback through the running game's view. Nothing in the game calls
// it; its vibrations go through the hub.
class AndroidManager : public engine::Behaviour {
public:
    class HapticFeedbackManager {
    public:
        HapticFeedbackManager();
        bool Execute() const;
        int HapticFeedbackConstantsKey = 0;
    };

    static bool HapticFeedback();
    static void Register();

private:
    static std::unique_ptr<HapticFeedbackManager> mHapticFeedbackManager;
};

// The other platform's counterpart; it has no feedback to give here.
struct IOSNative {
    static void StartHapticFeedback(HapticFeedbackTypes type);
};

}  // namespace zorvan

ENGINE_ENUM_NAMES(zorvan::HapticFeedbackTypes, LIGHT, MEDIUM, HEAVY);
