#pragma once
#include <string>
#include <string_view>

namespace ovreta::server {

// Appends text as a JSON string literal. Bytes that are not valid UTF-8 become U+FFFD, so the
// reply always parses even when a column holds binary data.
void appendJsonString(std::string& out, std::string_view text);

// A double in the shortest text that reads back to the same value, fixed notation, "." as the
// decimal point: 2 -> "2", 2.5 -> "2.5", 1e21 -> "1000000000000000000000".
std::string formatDouble(double value);

}  // namespace ovreta::server
