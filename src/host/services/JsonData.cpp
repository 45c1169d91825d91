/*
 * Converts between JSON text and Data trees, with the JSON library's ordered type as the step
 * between. Reading parses the text and copies the result with fromJson; writing builds a library
 * value with toJsonValue and dumps it. Both helpers call themselves for nested lists and objects,
 * and the ordered type keeps keys in the order they were added.
 */
#include "host/services/JsonData.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace mb {

namespace {

using Json = nlohmann::ordered_json;

// Every number becomes a double, so whole numbers beyond 2^53 can lose their last digits:
// 9007199254740993 is read as 9007199254740992.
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

Json toJsonValue(const Data& d) {
    if (d.isBool()) return d.asBool();
    if (d.isNumber()) {
        const double n = d.asNumber();
        // Whole values go out as integers, so 3.0 is written as 3 where a double would be dumped
        // as 3.0; 2.5 stays a double.
        if (n == static_cast<double>(static_cast<long long>(n)) && std::abs(n) < 9e15)
            return static_cast<long long>(n);
        return n;
    }
    if (d.isString()) return d.asString();
    if (d.isArray()) {
        Json a = Json::array();
        for (const Data& item : d.asArray()) a.push_back(toJsonValue(item));
        return a;
    }
    if (d.isObject()) {
        Json o = Json::object();
        for (const auto& [k, v] : d.asObject()) o[k] = toJsonValue(v);
        return o;
    }
    return nullptr;
}

}  // namespace

std::optional<Data> parseJson(const std::string& text, std::string& error) {
    try {
        return fromJson(Json::parse(text));
    } catch (const Json::exception& e) {
        // Syntax errors and numbers out of range; the library's text reads
        // "[json.exception.parse_error.101] parse error at line 3, ...".
        std::string what = e.what();
        const auto at = what.find("] ");
        error = at == std::string::npos ? what : what.substr(at + 2);
        return std::nullopt;
    }
}

// An empty file opens normally but then fails in parseJson, since an empty text is not JSON.
std::optional<Data> readJsonFile(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot be read";
        return std::nullopt;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return parseJson(buffer.str(), error);
}

// A negative indent gives a single line; 0 or more puts entries on lines of their own. Strings
// must be valid UTF-8, because dump throws on others.
std::string toJson(const Data& data, int indent) {
    return toJsonValue(data).dump(indent);
}

}  // namespace mb
