#pragma once
// The hidden table the build writes from data/texts/builtin.txt (tools/textscramble):
// one record per built-in text, in shuffled order, each text transformed by
// HovTextCodec::Transform.
namespace HovTextData {

struct Record {
    int number;
    int length;
    const char* bytes;
};

extern const Record kRecords[];
extern const int kRecordCount;

}  // namespace HovTextData
