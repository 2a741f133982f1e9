// The primitives every recording point of the demo stream is built from.
#include "framework/app/TamoAppBase.h"

namespace Tamo {

namespace {
constexpr int kMaxDelta = 15;
}

void TamoAppBase::WriteDemoTimeStep() {
    int delta = updateCount - lastEventUpdateCount;
    // Longer gaps than one head can say are bridged by filler events.
    while (delta > kMaxDelta) {
        demoStream.PutBits(kMaxDelta, 4);
        demoStream.PutBits(0, 1);
        demoStream.PutBits(DEMO_IDLE, 5);
        delta -= kMaxDelta;
    }
    demoStream.PutBits(static_cast<uint32_t>(delta), 4);
    lastEventUpdateCount = updateCount;
}

bool TamoAppBase::ReadDemoTimeStep() {
    if (needNextHead) {
        lastEventUpdateCount += static_cast<int>(demoStream.GetBits(4, false));
        pendingShortForm = demoStream.GetBits(1, false) != 0;
        pendingCommand = demoStream.GetBits(pendingShortForm ? 1 : 5, false);
        needNextHead = false;
    }
    return lastEventUpdateCount == updateCount;
}

void TamoAppBase::BeginDemoCommand(uint32_t command) {
    WriteDemoTimeStep();
    demoStream.PutBits(0, 1);
    demoStream.PutBits(command, 5);
}

void TamoAppBase::ReadDemoHead() {
    ReadDemoTimeStep();
    // Fillers carry nothing; an outside operation that follows a long quiet spell
    // must not take one for its own event when no update loop consumed them.
    while (!pendingShortForm && pendingCommand == DEMO_IDLE && !demoStream.IsExhausted()) {
        needNextHead = true;
        ReadDemoTimeStep();
    }
    needNextHead = true;
}

bool TamoAppBase::ReadDemoOutcome() {
    ReadDemoHead();
    return demoStream.GetBits(1, false) != 0;
}

bool TamoAppBase::ReadDemoBytes(uint32_t count, Buffer& into) {
    into.Reset();
    // A damaged stream may claim more than it holds; stop instead of spinning
    // through billions of empty reads.
    if (demoStream.IsExhausted() && count > 0)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        if (demoStream.IsExhausted())
            return false;
        into.PutByte(demoStream.GetByte());
    }
    return true;
}

void TamoAppBase::SyncBufferWithDemo(Buffer& buffer) {
    CriticalSectionGuard guard(demoLock);
    if (demoRecording) {
        BeginDemoCommand(DEMO_SYNC);
        int count = buffer.GetByteCount();
        demoStream.PutInt32(static_cast<uint32_t>(count));
        const uint8_t* data = buffer.GetData();
        for (int i = 0; i < count; ++i)
            demoStream.PutByte(data[i]);
    } else if (demoPlaying && !windowClosed) {
        ReadDemoHead();
        uint32_t count = demoStream.GetInt32();
        Buffer recorded;
        ReadDemoBytes(count, recorded);
        buffer.Reset();
        int n = recorded.GetByteCount();
        const uint8_t* data = recorded.GetData();
        for (int i = 0; i < n; ++i)
            buffer.PutByte(data[i]);
    }
}

std::string TamoAppBase::SyncStringWithDemo(const std::string& text) {
    // Without a demo there is nothing to sync, and the stream's 16-bit string length
    // would cut a long text (a large clipboard paste) to nothing.
    if (!demoRecording && !demoPlaying)
        return text;
    Buffer buffer;
    buffer.PutString(text);
    SyncBufferWithDemo(buffer);
    return buffer.GetString();
}

bool TamoAppBase::SyncByteWithDemo(bool flag) {
    Buffer buffer;
    buffer.PutBool(flag);
    SyncBufferWithDemo(buffer);
    return buffer.GetBool();
}

}  // namespace Tamo
