/*
 * Reads the sound format and the rows of one sound set from the parsed settings tree. The chosen
 * <sounds> element goes to countSoundRows for its size, or to firstSoundRow for a cursor that
 * nextSoundRow advances until it returns false. Elements and cursors point into the loaded
 * document, so it must outlive them.
 */
#include "settings/settings.h"

#include <tinyxml.h>

bool readSoundFormatSettings(int* channels, int* bitsPerSample, int* sampleRate) {
    if (settingsRoot == nullptr) {
        return false;
    }
    const TiXmlElement* format = settingsRoot->FirstChildElement("sound");
    if (format == nullptr) {
        return false;
    }
    readInteger(format->Attribute("cps"), channels);
    readInteger(format->Attribute("bps"), bitsPerSample);
    readInteger(format->Attribute("rate"), sampleRate);
    return true;
}

std::string describeSoundsLevels() {
    std::string levels;
    if (settingsRoot == nullptr) {
        return levels;
    }
    for (const TiXmlElement* sounds = settingsRoot->FirstChildElement("sounds"); sounds != nullptr;
         sounds = sounds->NextSiblingElement("sounds")) {
        const char* level = sounds->Attribute("level");
        levels += levels.empty() ? "" : ", ";
        levels += level ? std::string("level=\"") + level + "\"" : std::string("no level");
    }
    return levels;
}

const TiXmlElement* chooseSoundsElement() {
    if (settingsRoot == nullptr) {
        return nullptr;
    }
    // The running level starts at 0, so a first <sounds> without a readable
    // level is the set that plays.
    int level = 0;
    for (const TiXmlElement* sounds = settingsRoot->FirstChildElement("sounds"); sounds != nullptr;
         sounds = sounds->NextSiblingElement("sounds")) {
        // A missing or unreadable level keeps the previous element's value. With levels 2, none
        // and 0, the second element still counts as 2 and the third is chosen.
        readInteger(sounds->Attribute("level"), &level);
        if (level == 0) {
            return sounds;
        }
    }
    return nullptr;
}

int countSoundRows(const TiXmlElement* sounds) {
    int count = 0;
    // Steps over the rows without reading them, so a row with no usable file counts too, just as
    // nextSoundRow still returns it.
    for (SoundRowCursor cursor = firstSoundRow(sounds); cursor.next != nullptr;
         cursor.next = cursor.next->NextSiblingElement("sound")) {
        ++count;
    }
    return count;
}

SoundRowCursor firstSoundRow(const TiXmlElement* sounds) {
    // For a null element the cursor stays at its defaults, so the count is 0 and the first
    // nextSoundRow call returns false.
    SoundRowCursor cursor;
    if (sounds != nullptr) {
        cursor.next = sounds->FirstChildElement("sound");
    }
    return cursor;
}

bool nextSoundRow(SoundRowCursor* cursor, SoundRow* row) {
    const TiXmlElement* element = cursor->next;
    if (element == nullptr) {
        return false;
    }
    // A name too long for the buffer is refused rather than cut: a cut name
    // could open another file.
    copyText(row->file, soundFileNameSize, element->Attribute("file"));
    // Reads into the cursor so that a row without copies inherits the last value: rows with 3,
    // none and 5 yield 3, 3 and 5.
    readInteger(element->Attribute("copies"), &cursor->copies);
    row->copies = cursor->copies;
    cursor->next = element->NextSiblingElement("sound");
    return true;
}
