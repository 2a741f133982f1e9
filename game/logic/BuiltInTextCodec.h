#pragma once
// The program carries its first 240 texts hidden: each entry XOR-ed with a
// keystream of its own. This hides program data from a casual look; it is no
// secret, so the key lives here. The same source serves the build tool that writes
// the hidden table and the program that reads it back.
#include <cstdint>
#include <string>

namespace HovTextCodec {

inline constexpr int kBuiltInTextCount = 240;

// One line of the built-in text list: "NNN<TAB>text", the number in decimal (leading
// zeros allowed), the text with C escapes (\n \t \r \\ \" \' \a \b \f \v \? \xHH and
// octal \ooo). False with a reason when the line is not of that form.
bool ParseLine(const std::string& line, int& number, std::string& text, std::string& error);

// XORs the bytes of entry `number` with its keystream; applying it twice gives the
// bytes back.
void Transform(std::string& bytes, int number);

}  // namespace HovTextCodec
