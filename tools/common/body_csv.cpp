/*
 * Writes a body list as CSV text. The header string and the row format list the same thirteen
 * columns, so a change to one needs the same change in the other.
 */
#include "tools/common/body_csv.h"

const char* bodyCsvHeader = "step,entry,kind,x,y,z,prevX,prevY,prevZ,radius,angle,scaleX,scaleY";

void writeBodyRows(std::FILE* file, int step, const BodyList* bodies) {
    // Empty entries are skipped but not renumbered, so entry is the index in the list and may have
    // gaps.
    for (int entry = 0; entry < listCapacity; ++entry) {
        const Body* b = bodies->entries[entry];
        if (b != nullptr) {
            std::fprintf(file, "%d,%d,%d,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g\n", step,
                         entry, b->kind, b->x, b->y, b->z, b->prevX, b->prevY, b->prevZ, b->radius,
                         b->angle, b->scaleX, b->scaleY);
        }
    }
}
