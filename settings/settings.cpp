#include "settings/settings.h"

#include "base/full_path.h"
#include "base/shell_values.h"
#include "platform/regular_file.h"
#include "settings/xml_depth.h"

#include <tinyxml.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

char settingsMessage[256];
std::string problem;

// Why a file that opened was refused: too deep, too many attributes on one
// element, or TinyXML's own reason.
std::string loadProblem(const TiXmlDocument& document, const XmlShape& shape) {
    const char* name = document.Value();
    if (shape.depth > maxSettingsNesting) {
        return pathProblem(name, "elements nested deeper than " +
                                     std::to_string(maxSettingsNesting) + " levels");
    }
    if (shape.mostAttributes > maxSettingsAttributes) {
        return pathProblem(name, "an element with " + std::to_string(shape.mostAttributes) +
                                     " attributes, more than the " +
                                     std::to_string(maxSettingsAttributes) + " allowed");
    }
    return fullPath(name) + ":" + std::to_string(document.ErrorRow()) + ":" +
           std::to_string(document.ErrorCol()) + ": " + document.ErrorDesc();
}

const char* formatSettingsMessage(const char* format) {
    std::snprintf(settingsMessage, sizeof settingsMessage, format, settingsFileName);
    return settingsMessage;
}

bool isFormatSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The longest prefix of text that fits in bufferSize bytes with its terminator
// and does not end inside a UTF-8 sequence.
std::size_t utf8Cut(const char* text, int bufferSize) {
    std::size_t length = std::strlen(text);
    std::size_t limit = static_cast<std::size_t>(bufferSize - 1);
    if (length <= limit) {
        return length;
    }
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return cut;
}

} // namespace

const char* loadSettings(TiXmlDocument& document) {
    settingsRoot = nullptr;
    // A name that is no regular file of a sane size is refused as one that
    // cannot be opened. TinyXML recurses once per nesting level: a file
    // nested too deep is refused as one that does not parse, before it can
    // overflow the stack; so is one whose attributes would take it minutes.
    // The file is read once, within the bound however it grows meanwhile, and
    // parsed from that copy as LoadFile would parse the file.
    std::vector<unsigned char> bytes;
    if (!readRegularFile(document.Value(), maxSettingsFileBytes, &bytes)) {
        problem = pathProblem(document.Value(), regularFileProblem());
        return formatSettingsMessage("Cannot load settings file %s.");
    }
    const std::string text =
        loadFileText(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const XmlShape shape = measureXml(text.c_str());
    const bool shapeFits =
        shape.depth <= maxSettingsNesting && shape.mostAttributes <= maxSettingsAttributes;
    document.Clear();
    document.ClearError();
    const bool loaded = shapeFits && (document.Parse(text.c_str()), !document.Error());
    if (!loaded) {
        problem = loadProblem(document, shape);
        return formatSettingsMessage("Cannot load settings file %s.");
    }
    settingsRoot = document.FirstChildElement("settings");
    if (settingsRoot == nullptr) {
        problem = pathProblem(document.Value(), "no <settings> element at the top level");
        return formatSettingsMessage("Cannot find <settings> tag in %s.");
    }
    return nullptr;
}

const char* settingsProblem() {
    return problem.c_str();
}

bool readInteger(const char* text, int* target) {
    if (text == nullptr) {
        return false;
    }
    const char* p = text;
    while (isFormatSpace(*p)) {
        ++p;
    }
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') {
        ++p;
    }
    if (!isDigit(*p)) {
        return false;
    }
    // Accumulated modulo 2^32: a number beyond the int range wraps instead of
    // being undefined, and there is no range test.
    std::uint32_t value = 0;
    for (; isDigit(*p); ++p) {
        value = value * 10u + static_cast<std::uint32_t>(*p - '0');
    }
    if (negative) {
        value = 0u - value;
    }
    *target = static_cast<std::int32_t>(value);
    return true;
}

bool copyText(char* buffer, int bufferSize, const char* text) {
    if (bufferSize < 1) {
        return false;
    }
    buffer[0] = '\0';
    if (text == nullptr || std::strlen(text) >= static_cast<std::size_t>(bufferSize)) {
        return false;
    }
    std::memcpy(buffer, text, std::strlen(text) + 1);
    return true;
}

void copyTextCut(char* buffer, int bufferSize, const char* text) {
    std::size_t cut = utf8Cut(text, bufferSize);
    std::memcpy(buffer, text, cut);
    buffer[cut] = '\0';
}

void readWindowSettings() {
    if (settingsRoot == nullptr) {
        return;
    }
    const TiXmlElement* game = settingsRoot->FirstChildElement("game");
    if (game != nullptr && game->Attribute("name") != nullptr) {
        copyTextCut(windowTitle, windowTitleSize, game->Attribute("name"));
    }
    const TiXmlElement* renderer = settingsRoot->FirstChildElement("renderer");
    if (renderer != nullptr) {
        readInteger(renderer->Attribute("width"), &windowWidth);
        readInteger(renderer->Attribute("height"), &windowHeight);
    }
}

namespace {

// One side as the user wrote it and, where that differs, what was read.
std::string describeSide(const TiXmlElement* renderer, const char* name, int value) {
    const char* text = renderer ? renderer->Attribute(name) : nullptr;
    if (text == nullptr) {
        return std::string("no ") + name + " (so " + std::to_string(value) + ")";
    }
    std::string side = std::string(name) + "=\"" + text + "\"";
    int read = 0;
    if (!readInteger(text, &read)) {
        return side + " (not a number, so " + std::to_string(value) + ")";
    }
    if (std::to_string(read) != text) {
        side += " (read as " + std::to_string(read) + ")";
    }
    return side;
}

} // namespace

const char* checkWindowSize() {
    if (windowWidth >= 1 && windowHeight >= 1 && windowWidth <= maxWindowSide &&
        windowHeight <= maxWindowSide) {
        return nullptr;
    }
    std::snprintf(settingsMessage, sizeof settingsMessage,
                  "The window size %d x %d in %s is not usable: width and height must be from 1 "
                  "to %d.",
                  windowWidth, windowHeight, settingsFileName, maxWindowSide);
    const TiXmlElement* renderer =
        settingsRoot ? settingsRoot->FirstChildElement("renderer") : nullptr;
    problem = pathProblem(settingsFileName,
                          renderer ? "<renderer> " + describeSide(renderer, "width", windowWidth) +
                                         ", " + describeSide(renderer, "height", windowHeight)
                                   : std::string("no <renderer> element (so 0 x 0)"));
    return settingsMessage;
}
