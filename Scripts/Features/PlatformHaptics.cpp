/*
 * Passes a key-tap feedback request to the player's view through a manager that is created on the
 * first call and shared by later ones. The statics hook registered with the type drops that
 * manager, and the next request then makes a new one. The IOSNative call ignores its argument and
 * does nothing.
 */
#include "Scripts/Features/PlatformHaptics.h"

#include "engine/core/reflection/TypeBuilder.h"
#include "engine/platform/Vibration.h"

using namespace engine;

namespace zorvan {

std::unique_ptr<AndroidManager::HapticFeedbackManager> AndroidManager::mHapticFeedbackManager;

AndroidManager::HapticFeedbackManager::HapticFeedbackManager()
    : HapticFeedbackConstantsKey(HapticFeedbackConstants::VIRTUAL_KEY) {}

bool AndroidManager::HapticFeedbackManager::Execute() const { return PlayerView::PerformHapticFeedback(HapticFeedbackConstantsKey); }

bool AndroidManager::HapticFeedback() {
    if (!mHapticFeedbackManager) mHapticFeedbackManager = std::make_unique<HapticFeedbackManager>();
    return mHapticFeedbackManager->Execute();
}

void IOSNative::StartHapticFeedback(HapticFeedbackTypes) {}

void AndroidManager::Register() {
    RegisterType<AndroidManager, Behaviour>("AndroidManager", [](TypeBuilder<AndroidManager>& t) {
        t.statics([] { mHapticFeedbackManager.reset(); });
    });
}

}  // namespace zorvan
