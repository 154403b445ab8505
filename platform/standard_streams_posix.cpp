#include "platform/standard_streams.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool closedAtStart[3];

} // namespace

void openClosedStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        closedAtStart[fd] = true;
        // open gives the lowest free number, which is this one: the lower ones
        // are open by now.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened != fd && opened >= 0) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

bool standardStreamWasClosed(int stream) {
    return stream >= 0 && stream <= 2 && closedAtStart[stream];
}
