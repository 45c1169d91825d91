/*
 * Holds a UI text's string, its size and whether the pointer can hit it, and binds these members
 * to scene field names.
 */
#pragma once

#include "host/core/KindLists.h"
#include "host/scene/Reflect.h"

namespace mb {

// A UI text over the object's rectangle.
class UiText : public Component {
public:
    static void describe(ClassBuilder<UiText>& c) {
        c.field("text", &UiText::text)
            .field("fontSize", &UiText::fontSize)
            .field("raycastTarget", &UiText::raycastTarget);
    }
    void joinKindLists(KindLists& kinds) override { kinds.join(*this); }
    std::string text;
    int fontSize = 40;
    bool raycastTarget = true;
};

}  // namespace mb
