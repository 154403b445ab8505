#include "tools/assetgen/assetgen.h"
bool writeBackgroundPicture(const std::string&) {
    return true;
}
