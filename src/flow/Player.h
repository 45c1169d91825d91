#pragma once

#include "host/save/DateTime.h"
#include "host/scene/Reflect.h"

namespace mb {

// Holds the prompt clock for the whole run: the moment the rating panel was last answered or
// closed, or until then the first launch. The first player registers, reads the save file and
// survives scene loads; a later one removes itself without reading the file.
class Player : public Component {
public:
    static void describe(ClassBuilder<Player>& c);

    static inline Ref<Player> instance;

    DateTime savedData;

    void SavePlayer();
    void LoadPlayer();
    void DeletePlayer();

    void awake() override;
    void update() override;
    void dumpState(Data& state) const override;
};

}  // namespace mb
