/*
 * Switches whole lists of objects on or off when called. OnCallback only hides and leaves the
 * enable list alone, whereas OnSwitch drives both lists in opposite directions and can be reversed
 * by calling it with the other value.
 */
#include "Scripts/Features/CallbackData.h"

#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"

using namespace engine;

namespace zorvan {

void CallbackData::OnCallback() {
    // Entries are used without a null test, so the list must not hold empty references.
    for (const Ref<GameObject>& go : listOfDisableObjects) go->SetActive(false);
}

void CallbackData::OnSwitch(bool _showEnableObjects) {
    // The enable list goes second, so an object on both lists ends as that list says.
    for (const Ref<GameObject>& go : listOfDisableObjects) go->SetActive(!_showEnableObjects);
    // With true this list is shown and the other hidden; with false it is the reverse.
    for (const Ref<GameObject>& go : listOfEnableObjects) go->SetActive(_showEnableObjects);
}

void CallbackData::Register() {
    RegisterType<CallbackData, Behaviour>("CallbackData", [](TypeBuilder<CallbackData>& t) {
        t.field("listOfDisableObjects", &CallbackData::listOfDisableObjects)
            .field("listOfEnableObjects", &CallbackData::listOfEnableObjects)
            .field("_increaseSpeedValue", &CallbackData::_increaseSpeedValue)
            .field("_instantDieWhenNoEnergy", &CallbackData::_instantDieWhenNoEnergy)
            .op("OnCallback", &CallbackData::OnCallback)
            .op("OnSwitch", &CallbackData::OnSwitch);
    });
}

}  // namespace zorvan
