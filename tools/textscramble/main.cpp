// Writes the program's built-in texts as a C++ source in hidden form.
// Usage: textscramble <builtin.txt> <output.cpp>
// The list holds entries 0..239 in order, one "NNN<TAB>text" line each ('#' lines
// and empty lines are skipped); a missing, repeated or out-of-order number fails.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "game/logic/BuiltInTextCodec.h"

namespace {

int Fail(const std::string& file, int line, const std::string& why) {
    std::cerr << file << ":" << line << ": " << why << "\n";
    return 1;
}

// A fixed shuffle, so that the output is the same on every build.
std::vector<int> ShuffledOrder(int count) {
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    uint32_t state = 0x2545F491u;
    for (int i = count - 1; i > 0; --i) {
        state = state * 1664525u + 1013904223u;
        int j = static_cast<int>((state >> 8) % static_cast<uint32_t>(i + 1));
        std::swap(order[i], order[j]);
    }
    return order;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: textscramble <builtin.txt> <output.cpp>\n";
        return 2;
    }
    const std::string input = argv[1];
    std::ifstream in(input, std::ios::binary);
    if (!in)
        return Fail(input, 0, "cannot be read");
    std::vector<std::string> texts;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        int number = 0;
        std::string text;
        std::string error;
        if (!HovTextCodec::ParseLine(line, number, text, error))
            return Fail(input, lineNumber, error);
        int expected = static_cast<int>(texts.size());
        if (number != expected)
            return Fail(input, lineNumber,
                        "entry " + std::to_string(number) + " where " + std::to_string(expected) +
                            " belongs");
        if (expected >= HovTextCodec::kBuiltInTextCount)
            return Fail(input, lineNumber, "more than 240 entries");
        texts.push_back(text);
    }
    if (static_cast<int>(texts.size()) != HovTextCodec::kBuiltInTextCount)
        return Fail(input, lineNumber,
                    "entries end at " + std::to_string(texts.size()) + ", 240 expected");

    std::ostringstream out;
    out << "// Written by tools/textscramble from data/texts/builtin.txt. Do not edit.\n"
        << "#include \"game/logic/BuiltInTextData.h\"\n\nnamespace HovTextData {\n\n"
        << "const Record kRecords[] = {\n";
    for (int number : ShuffledOrder(HovTextCodec::kBuiltInTextCount)) {
        std::string bytes = texts[number];
        HovTextCodec::Transform(bytes, number);
        out << "    {" << number << ", " << bytes.size() << ", \"";
        for (unsigned char c : bytes) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\%03o", c);
            out << escaped;
        }
        out << "\"},\n";
    }
    out << "};\nconst int kRecordCount = " << HovTextCodec::kBuiltInTextCount
        << ";\n\n}  // namespace HovTextData\n";

    // Rewritten only when it changed, so that an unchanged list rebuilds nothing.
    const std::string output = argv[2];
    {
        std::ifstream old(output, std::ios::binary);
        std::ostringstream previous;
        previous << old.rdbuf();
        if (old && previous.str() == out.str())
            return 0;
    }
    std::ofstream file(output, std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file)
        return Fail(output, 0, "cannot be written");
    return 0;
}
