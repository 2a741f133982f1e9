// Dialog blocks are built by the program, but the reader is what stands between a
// faulty block and the dialog: it must never read past the block, and whatever it
// accepts must write back to a block that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/window/ModalDialog.h"

namespace {

bool Same(const Platform::Window::DialogUnitsRect& a, const Platform::Window::DialogUnitsRect& b) {
    return a.x == b.x && a.y == b.y && a.cx == b.cx && a.cy == b.cy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Platform::Window;
    std::optional<DialogTemplate> first = ReadDialogTemplate(data, size);
    if (!first)
        return 0;
    DialogTemplateWriter writer(first->caption, first->fontName, first->pointSize, first->rect);
    for (const DialogItemTemplate& item : first->items) {
        writer.AlignItem();
        writer.AddItem(item);
    }
    std::optional<DialogTemplate> second = ReadDialogTemplate(writer.Bytes());
    if (!second || second->caption != first->caption || second->fontName != first->fontName ||
        second->pointSize != first->pointSize || !Same(second->rect, first->rect) ||
        second->items.size() != first->items.size())
        std::abort();
    for (size_t i = 0; i < first->items.size(); ++i) {
        const DialogItemTemplate& a = first->items[i];
        const DialogItemTemplate& b = second->items[i];
        if (a.kind != b.kind || a.id != b.id || a.style != b.style || !Same(a.rect, b.rect) ||
            a.text != b.text)
            std::abort();
    }
    return 0;
}
