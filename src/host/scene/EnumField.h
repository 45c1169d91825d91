#pragma once

#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "host/scene/Reflect.h"

namespace mb {

// Fields with a fixed set of values are enums whose texts are declared beside them, in a function
// that the field codecs find by the enum's type:
//
//   enum class ParameterType { Bool, Float, Trigger };
//   inline std::span<const EnumName<ParameterType>> enumNames(ParameterType) {
//       static constexpr EnumName<ParameterType> names[] = {
//           {ParameterType::Bool, "bool"}, {ParameterType::Float, "float"}, ...};
//       return names;
//   }
//
// The scene data writes the text; any other text is an error of the file.
template <class E>
struct EnumName {
    E value;
    const char* text;
};

template <class E>
concept HasEnumNames = std::is_enum_v<E> && requires(E e) {
    { enumNames(e) } -> std::convertible_to<std::span<const EnumName<E>>>;
};

[[noreturn]] void throwUnknownValue(const std::string& text,
                                    const std::vector<std::string_view>& known);

template <HasEnumNames E>
void loadField(E& v, const Data& d, LoadContext&) {
    const std::string text = readText(d);
    std::vector<std::string_view> known;
    for (const EnumName<E>& n : enumNames(E{})) {
        if (text == n.text) {
            v = n.value;
            return;
        }
        known.push_back(n.text);
    }
    throwUnknownValue(text, known);
}
template <HasEnumNames E>
Data dumpField(E v) {
    for (const EnumName<E>& n : enumNames(E{}))
        if (n.value == v) return std::string(n.text);
    return {};
}
// The text of a value, for messages and logs.
template <HasEnumNames E>
const char* enumText(E v) {
    for (const EnumName<E>& n : enumNames(E{}))
        if (n.value == v) return n.text;
    return "?";
}

}  // namespace mb
