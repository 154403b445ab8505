// Fuzzes the settings file: the loader, then every reader over the document,
// as start-up runs them. It also checks the nesting scan against TinyXML
// itself: the scan must never count less than the depth TinyXML builds.

#include "base/shell_values.h"
#include "fuzz/fuzz_files.h"
#include "settings/settings.h"
#include "settings/xml_depth.h"

#include <tinyxml.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int documentDepth(const TiXmlNode* node) {
    // Iterative, so that the check itself survives any depth.
    int deepest = 0;
    int depth = 0;
    const TiXmlNode* at = node->FirstChild();
    while (at != nullptr) {
        if (at->ToElement() != nullptr && depth + 1 > deepest) {
            deepest = depth + 1;
        }
        if (at->FirstChild() != nullptr) {
            at = at->FirstChild();
            ++depth;
            continue;
        }
        while (at != nullptr && at->NextSibling() == nullptr) {
            at = at->Parent();
            --depth;
            if (at == node) {
                return deepest;
            }
        }
        if (at != nullptr) {
            at = at->NextSibling();
        }
    }
    return deepest;
}

// What LoadFile parses: the text up to its first NUL, CR LF and CR made LF.
std::string loadedText(const std::uint8_t* data, std::size_t size) {
    std::string text;
    for (std::size_t i = 0; i < size && data[i] != 0; ++i) {
        if (data[i] == '\r') {
            text += '\n';
            if (i + 1 < size && data[i + 1] == '\n') {
                ++i;
            }
        } else {
            text += static_cast<char>(data[i]);
        }
    }
    return text;
}

void checkNestingScan(const std::uint8_t* data, std::size_t size) {
    std::string text = loadedText(data, size);
    int counted = xmlNestingDepth(text.c_str());
    if (counted == xmlUnsafeDepth) {
        return; // TinyXML itself would read out of bounds: never parsed
    }
    TiXmlDocument document;
    document.Parse(text.c_str());
    int built = documentDepth(&document);
    if (built > counted) {
        std::fprintf(stderr, "nesting scan counted %d, TinyXML built %d\n", counted, built);
        std::abort();
    }
}

void readEverything() {
    windowTitle[0] = '\0';
    windowWidth = 0;
    windowHeight = 0;
    readWindowSettings();
    checkWindowSize();
    int channels = 1, bitsPerSample = 8, sampleRate = 22050;
    readSoundFormatSettings(&channels, &bitsPerSample, &sampleRate);
    const TiXmlElement* sounds = chooseSoundsElement();
    int declared = countSoundRows(sounds);
    int visited = 0;
    SoundRowCursor cursor = firstSoundRow(sounds);
    SoundRow row;
    while (nextSoundRow(&cursor, &row)) {
        if (std::strlen(row.file) >= sizeof row.file) {
            std::abort();
        }
        ++visited;
    }
    if (visited != declared) {
        std::abort();
    }
    char background[backgroundPathSize];
    findBackgroundPicture(background);
    if (std::strlen(background) >= sizeof background) {
        std::abort();
    }
    for (const char* name : {"ball", "woodcircle", "spring", "stick"}) {
        char sprite[spritePathSize];
        findSpriteFile(name, sprite);
        if (std::strlen(sprite) >= sizeof sprite) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    checkNestingScan(data, size);
    const char* file = writeFuzzFile("settings.xml", data, size);
    // As start-up does: the file is measured before TinyXML may read it.
    if (!xmlFileNestingWithin(file)) {
        return 0;
    }
    TiXmlDocument document(file);
    if (loadSettings(document) == nullptr) {
        readEverything();
    }
    settingsRoot = nullptr;
    return 0;
}
