#include "tools/assetgen/assetgen.h"
bool writeSounds(const std::string&) {
    return true;
}
