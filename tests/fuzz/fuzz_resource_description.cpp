// Resource descriptions come from archives and disk and may be damaged or
// hand-edited: reading one, element by element or as a whole description with its
// groups loaded, looked up and released, must never crash, leak or loop. Every load
// is answered by a host of fixed answers (one small picture, sound slots, fonts that
// load), and pictures never count as newly loaded, so no alpha file is ever opened
// on a path the input names.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/resources/ResourceManager.h"
#include "framework/resources/XmlReader.h"
#include "tests/framework/resources/FakeResourceHost.h"

namespace {

// Every element of the input; the reader ends within a bounded number of calls.
void ReadAllElements(const std::string& text, bool commentsWanted) {
    Tamo::XmlReader reader;
    reader.OpenString(text, "fuzz.xml");
    reader.SetCommentsWanted(commentsWanted);
    Tamo::XmlElement element;
    std::size_t calls = 0;
    while (reader.ReadElement(element)) {
        // Each element takes at least one character; a self-closing one gives back
        // no more than it took.
        if (++calls > 2 * text.size() + 1)
            std::abort();
        if (element.attributeOrder.size() > 2 * element.attributes.size() + text.size())
            std::abort();
        for (auto position : element.attributeOrder)
            if (element.attributes.find(position->first) != position)
                std::abort();
    }
    if (reader.HasFailed() == reader.GetErrorText().empty())
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ReadAllElements(text, false);
    ReadAllElements(text, true);

    static const std::string path = "/tmp/tamo-fuzz-resources-" + std::to_string(getpid()) + ".xml";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    TamoTest::FakeResourceHost host;
    host.reportCreated = false;
    {
        Tamo::ResourceManager manager(&host);
        manager.SetAllowRedefinition(size % 2 == 1);
        const bool read = manager.ReadDescriptionFile(path);
        if (read == manager.HadError() || manager.xmlReader != nullptr)
            std::abort();
        for (auto& [group, records] : manager.resGroupMap)
            manager.LoadWholeGroup(group);
        for (auto* map : {&manager.imageMap, &manager.soundMap, &manager.fontMap})
            for (auto& [id, record] : *map) {
                try {
                    if (record->type == Tamo::ResourceManager::ResType_Image)
                        manager.RequireImage(id);
                    else if (record->type == Tamo::ResourceManager::ResType_Sound)
                        manager.RequireSound(id);
                    else
                        manager.RequireFont(id);
                } catch (const Tamo::ResourceManagerException&) {
                }
            }
        manager.ReleaseGroup("");
        if (*host.holds != 0)
            std::abort();
    }
    for (const auto& slot : host.slots)
        if (slot.loaded)
            std::abort();
    return 0;
}
