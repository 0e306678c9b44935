/*
 * A debug panel whose buttons show on and off purely by image colour. ButtonToggle works on
 * whatever the event system has selected and keeps no other state, and ApplyChanges reloads the
 * active scene without reading those colours.
 */
#include "Scripts/DebugMenu.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

using namespace engine;

namespace zorvan {

namespace {
constexpr Color kOn(0, 1, 0, 1);
constexpr Color kOff(1, 0, 0, 1);

bool SameColour(const Color& a, const Color& b) {
    const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
    // Squared distance over all four channels, so colours less than 0.00001 apart count as equal
    // despite float rounding.
    return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

// The button's target graphic wins if it is an Image; otherwise the Image on the button's own
// object is used, which may be null.
Image* ImageOf(Button* b) {
    if (auto* target = dynamic_cast<Image*>(b->targetGraphic.get())) return target;
    return b->GetComponent<Image>();
}
}  // namespace

void DebugMenu::Start() {
    // The buttons are looked up, all but the last two children, and nothing more is done with
    // them yet.
    Transform* t = transform();
    for (int i = 0; i + 2 < t->childCount(); ++i) (void)t->GetChild(i)->gameObject()->GetComponent<Button>();
}

void DebugMenu::ButtonSetup(Button*) {}

// The argument is ignored. If there is no event system, selection, button or image, nothing
// changes.
void DebugMenu::ButtonToggle(std::string) {
    EventSystem* events = EventSystem::current();
    GameObject* selected = events ? events->currentSelectedGameObject() : nullptr;
    Button* button = selected ? selected->GetComponent<Button>() : nullptr;
    Image* image = button ? ImageOf(button) : nullptr;
    if (!image) return;
    // Anything that is not green turns green, so a white button goes green on the first press and
    // red on the second.
    image->color = SameColour(image->color, kOn) ? kOff : kOn;
}

void DebugMenu::ApplyChanges() { SceneManager::LoadScene(SceneManager::GetActiveScene().buildIndex); }

void DebugMenu::Register() {
    RegisterType<DebugMenu, Behaviour>("DebugMenu", [](TypeBuilder<DebugMenu>& t) {
        t.op("ButtonSetup", &DebugMenu::ButtonSetup).op("ButtonToggle", &DebugMenu::ButtonToggle).op("ApplyChanges", &DebugMenu::ApplyChanges);
    });
}

}  // namespace zorvan
