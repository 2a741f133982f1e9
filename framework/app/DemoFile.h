#pragma once
// The demo file's layout and the decoding of one event of its stream, apart from
// the application object: the reader, the writer and the decoder take outside
// bytes, and a damaged file must fail with a text, never read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/util/Buffer.h"

namespace Tamo {

constexpr uint32_t kDemoMagic = 0x42BEEF78;
constexpr uint32_t kDemoFileVersion = 2;
// The longest time step one event head holds.
constexpr int kMaxDemoDelta = 15;
// Version texts are compared on this many bytes at most.
constexpr std::size_t kDemoVersionTextLimit = 255;

struct DemoMarker {
    std::string name;
    int updateNumber = 0;
};

struct DemoFileContents {
    uint32_t version = 0;
    uint32_t seed = 0;
    std::string productVersion;  // as compared: at most kDemoVersionTextLimit bytes
    std::vector<DemoMarker> markers;
    int length = 0;  // updates
    std::vector<uint8_t> stream;
};

extern const char* const kInvalidDemoFileText;

// Checks and splits a whole demo file. On failure the error is "Invalid demo file."
// or the foreign-version text; nothing else is reported.
bool ParseDemoFile(const uint8_t* data, std::size_t size, const std::string& productVersion,
                   DemoFileContents& contents, std::string& error);

// The bytes of a version-2 file.
std::vector<uint8_t> BuildDemoFile(uint32_t seed, const std::string& productVersion,
                                   const std::vector<DemoMarker>& markers, int length,
                                   const Buffer& stream);

// The file BuildDemoFile makes, with the stream closed as a crash closes it (the
// pending time step of `pendingDelta` updates, bridged by idle events as the
// recorder does, a 0 bit and the end command 31 in five bits), written straight to
// fd. Async-signal-safe: no allocation, no locks, only write(2). False when a
// write fails.
bool WriteClosedDemoFile(int fd, uint32_t seed, const std::string& productVersion,
                         const std::vector<DemoMarker>& markers, int length, const Buffer& stream,
                         int pendingDelta);

// One event of the stream, its head already read. Outside operations' payloads are
// read past (their counts checked against the stream); only input fields are kept.
struct DemoEvent {
    bool shortForm = false;
    uint32_t command = 0;  // the kind of a short form
    int dx = 0, dy = 0;    // short kind 0
    int x = 0, y = 0;      // command 0
    bool flag = false;     // pressed, activated, minimised, windowed, an outcome
    int clickCode = 0;     // short kind 1
    int key = 0;           // commands 3, 4; the character of 5
    int steps = 0;         // command 21
    int refreshRate = 0;   // command 23
};

// Whether a command is an outside operation's outcome, read by that operation.
bool IsDemoOutsideCommand(uint32_t command);

// Reads the payload after a head. False when the payload runs past the end of the
// stream (a count larger than the bytes left included); the read position is then
// anywhere up to the end.
bool DecodeDemoEvent(Buffer& stream, bool shortForm, uint32_t command, DemoEvent& event);

// Whether count whole bytes are left to read.
bool DemoBytesLeft(const Buffer& stream, uint64_t count);

}  // namespace Tamo
