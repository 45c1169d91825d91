#pragma once

#include <vector>

#include "host/components/AudioChannel.h"
#include "host/components/ParticleEmitter.h"
#include "host/scene/Reflect.h"

namespace mb {

// Answers a press that no control takes (the background, a decoration, a character, a side slot
// of the carousel) with a small sparkle where the finger is and a soft note, so that no touch is
// silent. It stays out of what the scene's logic decides: it touches no other object, sends no
// event, stores nothing and draws no random number (the notes and the key spots come in turn).
// The note is left out while a channel it keeps quiet for plays (the piano's piece, a lullaby);
// the sparkle shows all the same.
class TapAnswer : public Component {
public:
    static void describe(ClassBuilder<TapAnswer>& c);

    Ref<ParticleEmitter> sparkle;
    Ref<AudioChannel> channel;
    std::vector<AudioClip> notes;
    std::vector<Ref<AudioChannel>> quietWhile;

    // The answer to a key: a sparkle at the next of a few spots around the middle of the screen.
    void AnswerKey();
    void answerAt(Vec2 screen);
    int answers() const { return answers_; }
    int notesPlayed() const { return notesPlayed_; }

    void update() override;
    void dumpState(Data& state) const override;

private:
    bool quiet() const;

    int nextNote_ = 0;
    int nextSpot_ = 0;
    int answers_ = 0;
    int notesPlayed_ = 0;
};

}  // namespace mb
