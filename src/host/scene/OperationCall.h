#pragma once

#include <functional>
#include <string>

#include "host/base/Data.h"
#include "host/core/Component.h"
#include "host/core/GameObject.h"
#include "host/scene/Reflect.h"

// The one way to reach a component's bindable operation by name: scene bindings and the
// script runner's `call` both come through here, so overloads, argument conversion and their
// error messages agree.

namespace mb {

// The first component of the object whose class has that name, or nullptr.
Component* componentOfClass(const GameObject& object, const std::string& className);

// Finds the object an operation's object argument names; throws DataError when it names none.
using ObjectArgLookup = std::function<GameObject*(const Data& arg)>;

// Binds operation `opName` of `target` with `arg` (nullptr: no argument). The argument's kind
// picks among overloads of that name; the argument is then converted to the operation's
// parameter. Returns an error text, or "" with `out` ready to invoke.
std::string bindOperation(Component& target, const std::string& opName, const Data* arg,
                          const ObjectArgLookup& findObject, Binding& out);

}  // namespace mb
