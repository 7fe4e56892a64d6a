/*
 * Parses JSON replies for the tests by recursive descent. A Parser keeps a reference to the text
 * and a cursor i. value() looks at the next character and reads an object, array, string, literal
 * or number, recursing for nested values. Object members are kept in order as name/value pairs,
 * numbers are kept as their text, and every error throws runtime_error with the offset. parseJson
 * wraps the parser and also rejects anything after the value except whitespace.
 */
#include "MiniJson.h"

#include <cctype>

namespace ovreta::test {
namespace {

struct Parser {
    // s is only referenced, so the text must outlive the parser. parseJson's argument does.
    const std::string& s;
    size_t i = 0;

    // The message carries the cursor position. For example, "[1," fails with "unexpected end at
    // 3".
    [[noreturn]] void fail(const std::string& what) {
        throw std::runtime_error("JSON: " + what + " at " + std::to_string(i));
    }
    void ws() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r' || s[i] == '\t')) ++i;
    }
    void expect(char c) {
        ws();
        if (i >= s.size() || s[i] != c) fail(std::string("expected ") + c);
        ++i;
    }
    // Encodes a code point as 1 to 4 UTF-8 bytes. 0xE9 becomes 0xC3 0xA9, because 0xC0 | (0xE9 >>
    // 6) = 0xC3 and 0x80 | (0xE9 & 0x3F) = 0xA9.
    void appendUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80)
            out.push_back(static_cast<char>(cp));
        else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xc0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xe0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
        } else {
            out.push_back(static_cast<char>(0xf0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
        }
    }
    // Needs four characters after the cursor, reads them as hexadecimal, and moves the cursor past
    // them.
    unsigned hex4() {
        if (i + 4 > s.size()) fail("short \\u escape");
        const unsigned v = static_cast<unsigned>(std::stoul(s.substr(i, 4), nullptr, 16));
        i += 4;
        return v;
    }
    std::string string() {
        expect('"');
        std::string out;
        while (true) {
            if (i >= s.size()) fail("unterminated string");
            const char c = s[i++];
            if (c == '"') break;
            // Characters below 0x20 must arrive escaped. A raw newline inside a string fails here.
            if (static_cast<unsigned char>(c) < 0x20) fail("raw control character in string");
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (i >= s.size()) fail("bad escape");
            const char e = s[i++];
            switch (e) {
                case '"':
                    out.push_back('"');
                    break;
                case '\\':
                    out.push_back('\\');
                    break;
                case '/':
                    out.push_back('/');
                    break;
                case 'b':
                    out.push_back('\b');
                    break;
                case 'f':
                    out.push_back('\f');
                    break;
                case 'n':
                    out.push_back('\n');
                    break;
                case 'r':
                    out.push_back('\r');
                    break;
                case 't':
                    out.push_back('\t');
                    break;
                case 'u': {
                    unsigned cp = hex4();
                    if (cp >= 0xd800 && cp <= 0xdbff && i + 6 <= s.size() && s[i] == '\\' &&
                        s[i + 1] == 'u') {
                        // Skips the backslash and the 'u' so that hex4 reads the second escape's
                        // digits.
                        i += 2;
                        const unsigned lo = hex4();
                        cp = 0x10000 + ((cp - 0xd800) << 10) + (lo - 0xdc00);
                    }
                    appendUtf8(out, cp);
                    break;
                }
                default:
                    fail("bad escape");
            }
        }
        return out;
    }
    JsonValue value() {
        ws();
        if (i >= s.size()) fail("unexpected end");
        JsonValue v;
        const char c = s[i];
        if (c == '{') {
            v.type = JsonValue::Type::Object;
            ++i;
            ws();
            // An empty object is returned at once, with no members.
            if (i < s.size() && s[i] == '}') {
                ++i;
                return v;
            }
            while (true) {
                std::string k = string();
                expect(':');
                // Duplicate names are both kept, in the order they appear.
                v.members.emplace_back(std::move(k), value());
                ws();
                if (i < s.size() && s[i] == ',') {
                    ++i;
                    continue;
                }
                expect('}');
                return v;
            }
        }
        if (c == '[') {
            v.type = JsonValue::Type::Array;
            ++i;
            ws();
            if (i < s.size() && s[i] == ']') {
                ++i;
                return v;
            }
            while (true) {
                v.items.push_back(value());
                ws();
                if (i < s.size() && s[i] == ',') {
                    ++i;
                    continue;
                }
                expect(']');
                return v;
            }
        }
        if (c == '"') {
            v.type = JsonValue::Type::String;
            v.text = string();
            return v;
        }
        // null advances past the word and returns v without changing its type.
        if (s.compare(i, 4, "null") == 0) {
            i += 4;
            return v;
        }
        if (s.compare(i, 4, "true") == 0) {
            i += 4;
            v.type = JsonValue::Type::Bool;
            v.text = "true";
            return v;
        }
        if (s.compare(i, 5, "false") == 0) {
            i += 5;
            v.type = JsonValue::Type::Bool;
            v.text = "false";
            return v;
        }
        // Takes any run of digits, signs, dots and exponent letters as the number's text without
        // checking its form, so "1-2" would be kept as is.
        const size_t start = i;
        while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '-' ||
                                s[i] == '+' || s[i] == '.' || s[i] == 'e' || s[i] == 'E'))
            ++i;
        if (start == i) fail("unexpected character");
        v.type = JsonValue::Type::Number;
        v.text = s.substr(start, i - start);
        return v;
    }
};

}  // namespace

// The value must end the input apart from whitespace. "[1] x" fails with "trailing characters".
JsonValue parseJson(const std::string& text) {
    Parser p{text};
    JsonValue v = p.value();
    p.ws();
    if (p.i != text.size()) p.fail("trailing characters");
    return v;
}

}  // namespace ovreta::test
