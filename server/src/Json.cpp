/*
 * Serialises text and numbers for JSON replies. appendJsonString walks the input byte by byte:
 * well-formed UTF-8 sequences pass through unchanged, any byte that starts no valid sequence
 * becomes U+FFFD, and quotes, backslashes and control characters are escaped. formatDouble renders
 * a double through std::to_chars in fixed notation.
 */
#include "Json.h"

#include <charconv>
#include <cstdint>

namespace ovreta::server {
namespace {

// Length of the valid UTF-8 sequence starting at s[i], or 0 if it is not one.
size_t utf8SequenceLength(std::string_view s, size_t i) {
    const auto c0 = static_cast<unsigned char>(s[i]);
    size_t len = 0;
    uint32_t cp = 0;
    // Callers only reach here with bytes of 0x80 and above, but plain ASCII would count as a
    // one-byte sequence.
    if (c0 < 0x80) return 1;
    // Lead bytes 0xc0 and 0xc1 are excluded here, which rejects overlong two-byte forms without
    // decoding them; lead bytes above 0xf4 could only encode values past U+10FFFF.
    if (c0 >= 0xc2 && c0 <= 0xdf) {
        len = 2;
        cp = c0 & 0x1f;
    } else if (c0 >= 0xe0 && c0 <= 0xef) {
        len = 3;
        cp = c0 & 0x0f;
    } else if (c0 >= 0xf0 && c0 <= 0xf4) {
        len = 4;
        cp = c0 & 0x07;
    } else
        return 0;
    // A sequence cut off by the end of the input is invalid.
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xc0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3f);
    }
    // E0 80 80 decodes to 0 in three bytes and is rejected; F4 90 80 80 decodes to 0x110000, which
    // is past the Unicode maximum.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10ffff))) return 0;  // overlong
    if (cp >= 0xd800 && cp <= 0xdfff) return 0;  // surrogates are not characters
    return len;
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    out.push_back('"');
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const size_t len = utf8SequenceLength(text, i);
            // Only one byte is skipped, so the next byte gets its own chance to start a sequence:
            // "\xc3" followed by "A" gives U+FFFD and then "A".
            if (len == 0) {
                out += "\xef\xbf\xbd";
                ++i;
            } else {
                out.append(text.substr(i, len));
                i += len;
            }
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    out += "\\u00";
                    out.push_back(hex[c >> 4]);
                    out.push_back(hex[c & 0x0f]);
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
        ++i;
    }
    out.push_back('"');
}

std::string formatDouble(double value) {
    char buf[400];  // enough for any double in fixed notation
    // With no precision argument, to_chars writes the shortest digits that read back to the same
    // value.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (res.ec != std::errc()) return "0";
    std::string s(buf, res.ptr);
    // Only an exact "-0" is normalised; tiny negatives already print as "-0" in shortest fixed
    // form.
    if (s == "-0") s = "0";
    return s;
}

}  // namespace ovreta::server
