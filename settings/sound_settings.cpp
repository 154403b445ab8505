#include "settings/settings.h"

#include <tinyxml.h>

void readSoundFormatSettings(int* channels, int* bitsPerSample, int* sampleRate) {
    if (settingsRoot == nullptr) {
        return;
    }
    const TiXmlElement* format = settingsRoot->FirstChildElement("sound");
    if (format == nullptr) {
        return;
    }
    readInteger(format->Attribute("cps"), channels);
    readInteger(format->Attribute("bps"), bitsPerSample);
    readInteger(format->Attribute("rate"), sampleRate);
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
        readInteger(sounds->Attribute("level"), &level);
        if (level == 0) {
            return sounds;
        }
    }
    return nullptr;
}

int countSoundRows(const TiXmlElement* sounds) {
    int count = 0;
    for (SoundRowCursor cursor = firstSoundRow(sounds); cursor.next != nullptr;
         cursor.next = cursor.next->NextSiblingElement("sound")) {
        ++count;
    }
    return count;
}

SoundRowCursor firstSoundRow(const TiXmlElement* sounds) {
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
    readInteger(element->Attribute("copies"), &cursor->copies);
    row->copies = cursor->copies;
    cursor->next = element->NextSiblingElement("sound");
    return true;
}
