/*
 * Collects stack frames in two ways: by following saved frame pointers from a given pc and fp, or
 * by letting the unwinder call CollectFrame for each frame. Both fill the caller's array up to its
 * limit and take four words per frame through FillParams. Stack words are read only after InStack
 * has accepted them, against the given bounds or, when both bounds are 0, by the IsReadable probe.
 */
#include <unwind.h>

#include "platform/crash/Crash.h"

namespace Platform::Crash {

namespace {

// The walks read raw stack words on purpose, sanitizer red zones included; they are
// checked against the stack's bounds (or probed) instead.
#define TAMO_RAW_STACK_READ __attribute__((no_sanitize("address", "undefined")))

bool InStack(uintptr_t address, size_t size, uintptr_t low, uintptr_t high) {
    if (low == 0 && high == 0)
        return IsReadable(address, size);
    // The last test rejects a range that wraps: at 0xFFFFFFFFFFFFFFF8 with size 16 the sum is 8,
    // which would pass as below high.
    return address >= low && address + size <= high && address + size > address;
}

TAMO_RAW_STACK_READ void FillParams(Frame& frame, uintptr_t from, uintptr_t low, uintptr_t high) {
    if (from % sizeof(uintptr_t) != 0)
        return;  // a misaligned frame gives no words
    for (int i = 0; i < 4; ++i) {
        const uintptr_t word = from + static_cast<uintptr_t>(i) * sizeof(uintptr_t);
        frame.params[i] = InStack(word, sizeof(uintptr_t), low, high)
                              ? *reinterpret_cast<const uintptr_t*>(word)
                              : 0;
    }
}

struct UnwindState {
    size_t skip;
    uintptr_t low, high;
    Frame* frames;
    size_t max;
    size_t count;
};

// Any result other than _URC_NO_REASON stops the backtrace, so a full array or a zero pc ends the
// walk with the frames stored so far.
_Unwind_Reason_Code CollectFrame(_Unwind_Context* context, void* raw) {
    auto* state = static_cast<UnwindState*>(raw);
    if (state->skip > 0) {
        --state->skip;
        return _URC_NO_REASON;
    }
    if (state->count >= state->max)
        return _URC_END_OF_STACK;
    const uintptr_t pc = _Unwind_GetIP(context);
    if (pc == 0)
        return _URC_END_OF_STACK;
    Frame& frame = state->frames[state->count++];
    frame = Frame{};
    frame.pc = pc;
    frame.frame = _Unwind_GetCFA(context);
    FillParams(frame, frame.frame, state->low, state->high);
    return _URC_NO_REASON;
}

}  // namespace

TAMO_RAW_STACK_READ size_t WalkFramePointers(uintptr_t pc, uintptr_t fp, uintptr_t stackLow,
                                             uintptr_t stackHigh, Frame* frames, size_t maxFrames) {
    size_t count = 0;
    while (count < maxFrames) {
        // The frame is stored before fp is checked, so a bad fp still yields one entry with the
        // starting pc.
        Frame& frame = frames[count++];
        frame = Frame{};
        frame.pc = pc;
        frame.frame = fp;
        // Above the saved frame pointer and the return address lie the caller's words.
        FillParams(frame, fp + 2 * sizeof(uintptr_t), stackLow, stackHigh);
        if (fp == 0 || fp % sizeof(uintptr_t) != 0 ||
            !InStack(fp, 2 * sizeof(uintptr_t), stackLow, stackHigh))
            break;
        const uintptr_t nextFrame = reinterpret_cast<const uintptr_t*>(fp)[0];
        const uintptr_t nextPc = reinterpret_cast<const uintptr_t*>(fp)[1];
        // Each frame must lie strictly above the last, so a corrupt chain cannot loop. With fp
        // 0x7000 the next frame is read at 0x7000, the return address at 0x7008 and the params
        // from 0x7010.
        if (nextFrame % sizeof(uintptr_t) != 0 || nextFrame <= fp)
            break;
        if (!InStack(nextFrame, 2 * sizeof(uintptr_t), stackLow, stackHigh))
            break;
        pc = nextPc;
        fp = nextFrame;
    }
    return count;
}

size_t WalkWithUnwinder(size_t skip, uintptr_t stackLow, uintptr_t stackHigh, Frame* frames,
                        size_t maxFrames) {
    UnwindState state{skip + 1, stackLow, stackHigh, frames, maxFrames, 0};  // +1: this function
    _Unwind_Backtrace(CollectFrame, &state);
    return state.count;
}

}  // namespace Platform::Crash
