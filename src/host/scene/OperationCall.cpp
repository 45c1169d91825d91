/*
 * Turns an operation name and an optional data value into a Binding that can be invoked. The
 * target's class looks up the operation, the presence of an argument is checked against what the
 * operation takes, and the value is converted into the OpArg slot for its kind. Failures come back
 * as text, and the output is written last, so a failed bind leaves it as it was.
 */
#include "host/scene/OperationCall.h"

namespace mb {

namespace {

// Completes the message in bindOperation: for Int it ends in: takes a whole-number "arg".
const char* argumentWanted(ArgKind kind) {
    switch (kind) {
        case ArgKind::None:
            return "no";
        case ArgKind::Int:
            return "a whole-number";
        case ArgKind::Float:
            return "a number";
        case ArgKind::Bool:
            return "a true/false";
        case ArgKind::Text:
            return "a text";
        default:
            return "an object path as";
    }
}

OpArg convertArgument(ArgKind kind, const Data& arg, const ObjectArgLookup& findObject) {
    OpArg out;
    switch (kind) {
        case ArgKind::None:
            break;
        case ArgKind::Int:
            out.i = readInt(arg);
            break;
        case ArgKind::Float:
            out.f = readFloat(arg);
            break;
        case ArgKind::Bool:
            out.b = readBool(arg);
            break;
        case ArgKind::Text:
            out.text = readText(arg);
            break;
        // These kinds store just the object; its transform or component is looked up when the
        // operation runs.
        case ArgKind::Object:
        case ArgKind::Transform:
        case ArgKind::Component:
            if (GameObject* o = findObject(arg)) out.object = o->ref();
            break;
    }
    return out;
}

}  // namespace

Component* componentOfClass(const GameObject& object, const std::string& className) {
    for (const auto& c : object.components())
        if (c->className() == className) return c.get();
    return nullptr;
}

std::string bindOperation(Component& target, const std::string& opName, const Data* arg,
                          const ObjectArgLookup& findObject, Binding& out) {
    const std::string& cls = target.className();
    const OpInfo* op = target.classInfo()->op(opName, arg);
    if (!op) return cls + " has no operation \"" + opName + "\"";
    if (op->arg == ArgKind::None && arg) return cls + "." + opName + " takes no argument";
    if (op->arg != ArgKind::None && !arg)
        return cls + "." + opName + " takes " + argumentWanted(op->arg) + " \"arg\"";
    OpArg converted;
    if (arg) {
        // The readers and the object lookup report bad data by throwing DataError; here it becomes
        // the returned text.
        try {
            converted = convertArgument(op->arg, *arg, findObject);
        } catch (const DataError& e) {
            return e.what();
        }
    }
    out.target = Ref<Component>(target.weak_from_this());
    out.op = op;
    out.arg = std::move(converted);
    return "";
}

}  // namespace mb
