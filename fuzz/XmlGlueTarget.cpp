// Any bytes as an XML document read through the engine's stream glue.
#include "FuzzEngine.h"

#include "core/IOException.h"
#include "core/MemoryManagerException.h"
#include "core/MemoryStream.h"
#include "core/Ref.h"
#include "core/XmlFile.h"

#include <tinyxml.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::FuzzEngine::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    try {
        core::Ref<core::Stream> stream =
            new ("XmlGlueTarget", __LINE__) core::MemoryStream(data, static_cast<int>(size), false);
        TiXmlDocument document;
        if (core::loadXmlDocument(document, stream)) {
            // What the game does with a parsed document: walk it and print it.
            TiXmlPrinter printer;
            document.Accept(&printer);
            for (TiXmlElement* element = document.FirstChildElement(); element;
                 element = element->NextSiblingElement()) {
                int value = 0;
                element->QueryIntAttribute("value", &value);
                element->GetText();
            }
        }
    } catch (const core::IOException&) {
    } catch (const core::MemoryManagerException&) {
    }
    return 0;
}
