// The program's three static objects. C++ orders dynamic initialisation only
// within one translation unit, so they stand together here, in the order the
// program needs: the sprite table is emptied first (registering its exit-time
// clean-up), then the world gets its empty lists, then the settings document
// is made. The exit list so destroys the document before the sprite records.

#include "app/shell.h"
#include "physics/world.h"
#include "render/sprites.h"
#include "settings/settings.h"

#include <tinyxml.h>

namespace {

// One object runs both steps, so that nothing can come between them.
struct SpriteTableThenWorld {
    SpriteTableThenWorld() {
        setUpSpriteTable();
        resetWorld();
    }
};
SpriteTableThenWorld spriteTableThenWorld;

} // namespace

TiXmlDocument settingsDocument(settingsFileName);
