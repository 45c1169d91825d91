#include "play/KeyPlay.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "host/core/Engine.h"

namespace mb {

namespace {

bool sameLetters(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && !b[i];
}

// Sends one pointer event to the components of the object that take it, as the UI routing does.
void send(GameObject& object, unsigned kind) {
    if (!object.activeInHierarchy()) return;
    const Vec3 at = object.transform().position();
    const PointerEvent e{{at.x, at.y}, {}};
    for (std::size_t i = 0; i < object.components().size(); ++i) {
        const std::shared_ptr<Component> c = object.components()[i];
        if (!c->enabled() || !(c->pointerEvents() & kind)) continue;
        if (kind == kPointerDown) c->onPointerDown(e);
        if (kind == kPointerUp) c->onPointerUp(e);
        if (kind == kPointerClick) c->onPointerClick(e);
    }
}

}  // namespace

void KeyPlay::describe(ClassBuilder<KeyPlay>& c) {
    c.field("hold", &KeyPlay::hold)
        .field("buttons", &KeyPlay::buttons)
        .field("onPress", &KeyPlay::onPress);
}

bool KeyPlay::plays(const std::string& key) const {
    if (sameLetters(key, "Escape")) return false;
    if (engine().developerMode())
        for (const char* developerKey : {"I", "O", "P"})
            if (sameLetters(key, developerKey)) return false;
    return true;
}

void KeyPlay::update() {
    const Input& input = engine().input();
    auto playing = [this](const std::string& k) { return plays(k); };
    const bool pressed =
        std::any_of(input.keysPressed().begin(), input.keysPressed().end(), playing);
    // A press without a hold (a key line of a script) holds for its one frame, as a tap does.
    const bool down =
        pressed || std::any_of(input.keysHeld().begin(), input.keysHeld().end(), playing);

    if (GameObject* held = hold.get()) {
        if (down && (!holding_ || holdAgain_)) send(*held, kPointerDown);
        holdAgain_ = false;
        // A finger lifted anywhere lets go of the keyboard; a key still down takes it again in
        // the next frame, before the pause after a release would stop the piece.
        if (down && input.pointerReleased()) holdAgain_ = true;
        // With a finger still down, that finger's release lets go.
        if (!down && holding_ && !input.pointerHeld()) send(*held, kPointerUp);
        holding_ = down;
    }
    if (!pressed) return;
    ++presses_;
    tapNextButton();
    // A binding may change the list; call a copy.
    const std::vector<Binding> calls = onPress;
    for (const Binding& b : calls) b.invoke();
}

void KeyPlay::tapNextButton() {
    const int count = static_cast<int>(buttons.size());
    for (int tried = 0; tried < count; ++tried) {
        const int i = (nextButton_ + tried) % count;
        GameObject* button = buttons[static_cast<std::size_t>(i)].get();
        if (!button || !button->activeInHierarchy()) continue;
        nextButton_ = (i + 1) % count;
        send(*button, kPointerDown);
        send(*button, kPointerUp);
        send(*button, kPointerClick);
        return;
    }
}

void KeyPlay::dumpState(Data& state) const {
    state.set("holding", holding_);
    state.set("presses", presses_);
}

}  // namespace mb
