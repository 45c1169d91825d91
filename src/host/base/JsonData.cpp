#include "host/base/JsonData.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "host/base/DataFolder.h"

namespace mb {

namespace {

using Json = nlohmann::ordered_json;

// Thrown by the parser's callback at the first list or object past the depth limit.
struct TooDeep {};

// Where the first list or object nested past the limit opens, as "line L, column C". Only called
// once the parser found one, so the text up to there is valid JSON and its brackets outside
// strings are exactly its nesting.
std::string deepPlace(const std::string& text) {
    int depth = 0;
    std::size_t line = 1, column = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        ++column;
        if (c == '\n') {
            ++line;
            column = 0;
        } else if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) break;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The parsed tree is at most kMaxJsonDepth deep, so the recursion here is bounded.
Data fromJson(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null:
            return {};
        case Json::value_t::boolean:
            return j.get<bool>();
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return j.get<double>();
        case Json::value_t::string:
            return j.get<std::string>();
        case Json::value_t::array: {
            Data::Array a;
            for (const Json& item : j) a.push_back(fromJson(item));
            return a;
        }
        case Json::value_t::object: {
            Data::Object o;
            for (auto it = j.begin(); it != j.end(); ++it)
                o.emplace_back(it.key(), fromJson(it.value()));
            return o;
        }
        default:
            return {};
    }
}

Json toJsonValue(const Data& d, int depth) {
    if (d.isBool()) return d.asBool();
    if (d.isNumber()) {
        const double n = d.asNumber();
        // Whole numbers print without a fraction; the range test comes first, as converting a
        // double outside the range of long long is undefined.
        if (std::abs(n) < 9e15 && n == std::trunc(n)) return static_cast<long long>(n);
        return n;
    }
    if (d.isString()) return d.asString();
    if (!d.isArray() && !d.isObject()) return nullptr;
    if (depth >= kMaxJsonDepth)
        throw std::length_error("toJson: a value nested deeper than " +
                                std::to_string(kMaxJsonDepth) + " levels");
    if (d.isArray()) {
        Json a = Json::array();
        for (const Data& item : d.asArray()) a.push_back(toJsonValue(item, depth + 1));
        return a;
    }
    Json o = Json::object();
    for (const auto& [k, v] : d.asObject()) o[k] = toJsonValue(v, depth + 1);
    return o;
}

}  // namespace

Result<Data> parseJson(const std::string& text) {
    const auto limitDepth = [](int depth, Json::parse_event_t event, Json&) {
        // depth counts the lists and objects around the one that opens here.
        const bool opens =
            event == Json::parse_event_t::array_start || event == Json::parse_event_t::object_start;
        if (opens && depth >= kMaxJsonDepth) throw TooDeep{};
        return true;
    };
    try {
        return fromJson(Json::parse(text, limitDepth));
    } catch (const TooDeep&) {
        return Error{"nested deeper than " + std::to_string(kMaxJsonDepth) + " levels at " +
                     deepPlace(text)};
    } catch (const Json::exception& e) {
        // Syntax errors and numbers out of range; the library's text reads
        // "[json.exception.parse_error.101] parse error at line 3, ...".
        std::string what = e.what();
        const auto at = what.find("] ");
        return Error{at == std::string::npos ? what : what.substr(at + 2)};
    }
}

Result<Data> readJsonFile(const std::filesystem::path& file) {
    std::string why;
    const auto bytes = readRegularFile(file, why);
    if (!bytes) return Error{"cannot be read" + why.substr(why.find(':'))};
    return parseJson(std::string(bytes->begin(), bytes->end()));
}

std::string toJson(const Data& data, int indent) {
    return toJsonValue(data, 0).dump(indent);
}

}  // namespace mb
