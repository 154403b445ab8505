#include "tools/assetgen/assetgen.h"
bool writeBallPicture(const std::string&) {
    return true;
}
