/*
 * Reads the lines of a numbered text list and hides or restores the bytes of a text. ParseLine
 * splits a line at its first tab, checks the number and resolves the escapes; Transform masks
 * bytes with a stream seeded by the entry's number. They share no state, but hiding and restoring
 * must use the same number.
 */
#include "game/logic/BuiltInTextCodec.h"

namespace HovTextCodec {

namespace {

constexpr uint32_t kKey = 0x5A17C3E9u;

// Minus one marks any other character, so the caller can test and convert with the one function.
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

// On failure number and text may already hold part of the line, so use them only after true.
bool ParseLine(const std::string& line, int& number, std::string& text, std::string& error) {
    std::size_t tab = line.find('\t');
    if (tab == std::string::npos || tab == 0) {
        error = "expected NNN<TAB>text";
        return false;
    }
    number = 0;
    for (std::size_t i = 0; i < tab; ++i) {
        char c = line[i];
        // The limit is tested before the next digit is added: six significant digits pass, up to
        // 999999, and a seventh is refused long before an int could overflow.
        if (c < '0' || c > '9' || number > 99999) {
            error = "the number is not decimal";
            return false;
        }
        number = number * 10 + (c - '0');
    }
    text.clear();
    for (std::size_t i = tab + 1; i < line.size(); ++i) {
        char c = line[i];
        if (c != '\\') {
            text += c;
            continue;
        }
        if (++i >= line.size()) {
            error = "a backslash ends the line";
            return false;
        }
        char e = line[i];
        switch (e) {
            case 'n':
                text += '\n';
                break;
            case 't':
                text += '\t';
                break;
            case 'r':
                text += '\r';
                break;
            case 'a':
                text += '\a';
                break;
            case 'b':
                text += '\b';
                break;
            case 'f':
                text += '\f';
                break;
            case 'v':
                text += '\v';
                break;
            case '\\':
            case '"':
            case '\'':
            case '?':
                text += e;
                break;
            case 'x': {
                int value = 0;
                int digits = 0;
                // Two digits at most, unlike in C: \x414 gives the byte 0x41 followed by a plain
                // 4.
                while (i + 1 < line.size() && HexValue(line[i + 1]) >= 0 && digits < 2) {
                    value = value * 16 + HexValue(line[++i]);
                    ++digits;
                }
                if (digits == 0) {
                    error = "\\x without hexadecimal digits";
                    return false;
                }
                text += static_cast<char>(value);
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    int value = e - '0';
                    for (int k = 0;
                         k < 2 && i + 1 < line.size() && line[i + 1] >= '0' && line[i + 1] <= '7';
                         ++k)
                        value = value * 8 + (line[++i] - '0');
                    // Three octal digits can reach 511, but a byte ends at 255: \377 passes, while
                    // \400 is 256 and is refused.
                    if (value > 255) {
                        error = "octal escape above 255";
                        return false;
                    }
                    text += static_cast<char>(value);
                    break;
                }
                error = std::string("unknown escape \\") + e;
                return false;
        }
    }
    return true;
}

void Transform(std::string& bytes, int number) {
    // xorshift32, seeded per entry so that equal texts do not look alike.
    uint32_t state = kKey ^ (static_cast<uint32_t>(number) * 0x9E3779B9u);
    // Xorshift turns zero into zero, so a zero state would leave the bytes unchanged.
    if (state == 0)
        state = kKey;
    for (char& c : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        c = static_cast<char>(static_cast<uint8_t>(c) ^ static_cast<uint8_t>(state >> 24));
    }
}

}  // namespace HovTextCodec
