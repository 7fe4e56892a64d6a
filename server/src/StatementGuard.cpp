#include "StatementGuard.h"

#include <cctype>

namespace ovreta::server {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

std::string upper(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Skips blanks and ordinary comments from pos; returns the new position or npos when a comment
// is executable or unterminated.
size_t skipSpaceAndComments(std::string_view s, size_t pos, std::string& reason) {
    while (pos < s.size()) {
        const char c = s[pos];
        if (isSpace(c)) {
            ++pos;
            continue;
        }
        if (c == '#' ||
            (c == '-' && pos + 1 < s.size() && s[pos + 1] == '-' &&
             (pos + 2 >= s.size() || isSpace(s[pos + 2]) || static_cast<unsigned char>(s[pos + 2]) < 0x20))) {
            while (pos < s.size() && s[pos] != '\n') ++pos;
            continue;
        }
        if (c == '/' && pos + 1 < s.size() && s[pos + 1] == '*') {
            if (pos + 2 < s.size() &&
                (s[pos + 2] == '!' || (s[pos + 2] == 'M' && pos + 3 < s.size() && s[pos + 3] == '!'))) {
                reason = "executable comment";
                return std::string_view::npos;
            }
            const size_t end = s.find("*/", pos + 2);
            if (end == std::string_view::npos) {
                reason = "unterminated comment";
                return std::string_view::npos;
            }
            pos = end + 2;
            continue;
        }
        break;
    }
    return pos;
}

// Reads one word (or backtick-quoted name) at pos; empty if none.
std::string readWord(std::string_view s, size_t& pos) {
    if (pos < s.size() && s[pos] == '`') {
        const size_t end = s.find('`', pos + 1);
        if (end == std::string_view::npos) return {};
        std::string w(s.substr(pos + 1, end - pos - 1));
        pos = end + 1;
        return w;
    }
    const size_t start = pos;
    while (pos < s.size() && isWordChar(s[pos])) ++pos;
    return std::string(s.substr(start, pos - start));
}

}  // namespace

GuardVerdict checkStatement(std::string_view sql) {
    GuardVerdict v;
    // Pass 1: find the end of the first statement, following literals and comments.
    size_t pos = 0;
    size_t end = sql.size();
    bool terminated = false;
    while (pos < sql.size()) {
        const char c = sql[pos];
        if (c == '\'' || c == '"' || c == '`') {
            // MariaDB without NO_BACKSLASH_ESCAPES: backslash escapes in '' and "" literals, a
            // doubled quote is one quote. Backticks only know doubling.
            const char q = c;
            ++pos;
            bool closed = false;
            while (pos < sql.size()) {
                if (sql[pos] == '\\' && q != '`') {
                    pos += 2;
                    continue;
                }
                if (sql[pos] == q) {
                    if (pos + 1 < sql.size() && sql[pos + 1] == q) {
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    closed = true;
                    break;
                }
                ++pos;
            }
            if (!closed) {
                v.reason = "unterminated literal";
                return v;
            }
            continue;
        }
        if (c == '#' || c == '-' || c == '/') {
            const size_t next = skipSpaceAndComments(sql, pos, v.reason);
            if (next == std::string_view::npos) return v;
            if (next != pos) {
                pos = next;
                continue;
            }
        }
        if (c == ';') {
            end = pos;
            terminated = true;
            break;
        }
        ++pos;
    }
    if (terminated) {
        const size_t rest = skipSpaceAndComments(sql, end + 1, v.reason);
        if (rest == std::string_view::npos) return v;
        if (rest != sql.size()) {
            v.reason = "more than one statement";
            return v;
        }
    }
    const std::string_view stmt = sql.substr(0, end);

    // Pass 2: the first word decides.
    size_t p = skipSpaceAndComments(stmt, 0, v.reason);
    if (p == std::string_view::npos) return v;
    const std::string first = upper(readWord(stmt, p));
    if (first == "SELECT")
        v.kind = StatementKind::Select;
    else if (first == "INSERT")
        v.kind = StatementKind::Insert;
    else if (first == "UPDATE")
        v.kind = StatementKind::Update;
    else if (first == "DELETE")
        v.kind = StatementKind::Delete;
    else if (first == "CALL") {
        v.kind = StatementKind::Call;
        p = skipSpaceAndComments(stmt, p, v.reason);
        if (p == std::string_view::npos) return v;
        const std::string proc = upper(readWord(stmt, p));
        if (proc != "UPT_PROD_QTY") {
            v.reason = "CALL of a procedure other than UPT_PROD_QTY";
            return v;
        }
        p = skipSpaceAndComments(stmt, p, v.reason);
        if (p == std::string_view::npos) return v;
        if (p >= stmt.size() || stmt[p] != '(') {
            v.reason = "CALL UPT_PROD_QTY without its argument list";
            return v;
        }
    } else {
        v.reason = first.empty() ? "empty statement" : "statement " + first + " is not allowed";
        return v;
    }
    if (p < stmt.size() && isWordChar(stmt[p])) {  // SELECTX, INSERT_... are other words
        v.reason = "statement is not allowed";
        return v;
    }
    v.allowed = true;
    v.statement = std::string(stmt);
    return v;
}

}  // namespace ovreta::server
