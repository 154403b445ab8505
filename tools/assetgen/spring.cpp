#include "tools/assetgen/assetgen.h"
bool writeSpringPicture(const std::string&) {
    return true;
}
