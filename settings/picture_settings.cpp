/*
 * Looks up picture file names in the parsed settings tree by a row's name attribute. Both lookups
 * share one search and empty the caller's buffer first, so a failure does not leave an old path
 * behind. Only the first section of a kind is searched, and settings must be loaded beforehand.
 */
#include "settings/settings.h"

#include <tinyxml.h>

#include <cstring>

namespace {

// The first row of the first section whose name attribute is the wanted one;
// rows without a name are passed over.
const TiXmlElement* findNamedRow(const char* section, const char* rowName, const char* wanted) {
    if (settingsRoot == nullptr) {
        return nullptr;
    }
    const TiXmlElement* parent = settingsRoot->FirstChildElement(section);
    if (parent == nullptr) {
        return nullptr;
    }
    for (const TiXmlElement* row = parent->FirstChildElement(rowName); row != nullptr;
         row = row->NextSiblingElement(rowName)) {
        const char* name = row->Attribute("name");
        if (name != nullptr && std::strcmp(name, wanted) == 0) {
            return row;
        }
    }
    return nullptr;
}

} // namespace

BackgroundLookup findBackgroundPicture(char (&path)[backgroundPathSize]) {
    path[0] = '\0';
    // Tested separately because findNamedRow returns null both for a missing section and for a
    // missing row, and the caller must be able to tell these apart.
    if (settingsRoot == nullptr || settingsRoot->FirstChildElement("images") == nullptr) {
        return BackgroundLookup::noImages;
    }
    const TiXmlElement* image = findNamedRow("images", "image", "background");
    if (image == nullptr) {
        copyText(path, backgroundPathSize, noBackgroundText);
        return BackgroundLookup::notNamed;
    }
    const char* src = image->Attribute("src");
    if (src == nullptr) {
        return BackgroundLookup::unusable;
    }
    if (copyText(path, backgroundPathSize, src)) {
        return BackgroundLookup::found;
    }
    // Only for the message: a shortened path must never be opened.
    const char ellipsis[] = "...";
    // Since sizeof ellipsis is 4, the cut gets 253 bytes: up to 252 of text and a terminator. The
    // three dots then bring the total to exactly 256.
    copyTextCut(path, backgroundPathSize - static_cast<int>(sizeof ellipsis) + 1, src);
    std::strcat(path, ellipsis);
    return BackgroundLookup::unusable;
}

bool findSpriteFile(const char* name, char (&path)[spritePathSize]) {
    path[0] = '\0';
    const TiXmlElement* sprite = findNamedRow("sprites", "sprite", name);
    if (sprite == nullptr) {
        return false;
    }
    // A row without a file attribute passes null here, which copyText refuses, leaving path empty.
    return copyText(path, spritePathSize, sprite->Attribute("file"));
}
