#pragma once
// Just enough JSON to check the server's replies strictly: keeps member order and duplicates,
// and tells strings from numbers (the server must never write a bare number).
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace ovreta::test {

struct JsonValue {
    enum class Type { Null, Bool, Number, String, Array, Object } type = Type::Null;
    std::string text;  // string value, or the number/bool as written
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;

    const JsonValue& operator[](const std::string& key) const {
        for (const auto& [k, v] : members)
            if (k == key) return v;
        throw std::out_of_range("no member " + key);
    }
    bool has(const std::string& key) const {
        for (const auto& m : members)
            if (m.first == key) return true;
        return false;
    }
    bool isNull() const { return type == Type::Null; }
    bool isString() const { return type == Type::String; }
};

JsonValue parseJson(const std::string& text);  // throws std::runtime_error on bad input

}  // namespace ovreta::test
