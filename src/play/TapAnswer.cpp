#include "play/TapAnswer.h"

#include <array>

#include "host/components/ScreenView.h"
#include "host/core/Engine.h"
#include "vocabulary/Roles.h"

namespace mb {

void TapAnswer::describe(ClassBuilder<TapAnswer>& c) {
    c.field("sparkle", &TapAnswer::sparkle)
        .field("channel", &TapAnswer::channel)
        .field("notes", &TapAnswer::notes)
        .field("quietWhile", &TapAnswer::quietWhile)
        .op("AnswerKey", &TapAnswer::AnswerKey);
}

void TapAnswer::update() {
    const Input& input = engine().input();
    if (!input.pointerPressed()) return;
    // A control that took the press answers it, unless it is one that ignores this press.
    if (const GameObject* target = input.pressTarget()) {
        const QuietControls* quietControls = roles::quietControls.get();
        if (!quietControls || !quietControls->IgnoresPress(*target)) return;
    }
    answerAt(input.pointerPosition());
}

void TapAnswer::AnswerKey() {
    // Screen pixels from the bottom left of the 1920x1080 screen.
    static constexpr std::array<Vec2, 5> kSpots = {
        {{960, 560}, {640, 720}, {1280, 720}, {700, 400}, {1220, 400}}};
    answerAt(kSpots[static_cast<std::size_t>(nextSpot_)]);
    nextSpot_ = (nextSpot_ + 1) % static_cast<int>(kSpots.size());
}

void TapAnswer::answerAt(Vec2 screen) {
    ++answers_;
    if (ParticleEmitter* p = sparkle.get()) {
        Vec3 world = ScreenView(engine()).toWorld({screen.x, screen.y, 0});
        world.z = 0;
        p->transform().setPosition(world);
        // A new press starts the sparkle over where the finger is now.
        p->stop();
        p->play();
    }
    AudioChannel* out = channel.get();
    if (!out || notes.empty() || quiet()) return;
    out->setClip(notes[static_cast<std::size_t>(nextNote_)]);
    out->play();
    nextNote_ = (nextNote_ + 1) % static_cast<int>(notes.size());
    ++notesPlayed_;
}

bool TapAnswer::quiet() const {
    for (const Ref<AudioChannel>& ref : quietWhile)
        if (const AudioChannel* c = ref.get(); c && c->isPlaying()) return true;
    return false;
}

void TapAnswer::dumpState(Data& state) const {
    state.set("answers", answers_);
    state.set("notesPlayed", notesPlayed_);
}

}  // namespace mb
