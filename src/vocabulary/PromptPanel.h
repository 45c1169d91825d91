#pragma once

#include <string>

namespace mb {

// The panel the main menu shows when the rating prompt is due. The menu knows the panel only by
// this face, so that the gate can build on the menu without the menu building on the gate.
class PromptPanel {
public:
    virtual ~PromptPanel() = default;
    // What the panel leads to once a grown-up has passed the gate; "rateus" is the rating.
    virtual void setPanelType(const std::string& type) = 0;
};

}  // namespace mb
