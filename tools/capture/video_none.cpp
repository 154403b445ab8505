// The capture tool built without FFmpeg's libraries: no video.
#include "tools/capture/video_file.h"

std::string videoFormatsText() {
    return "none in this build, made without FFmpeg's libraries";
}

const char* videoProblem() {
    return "this build writes no video";
}

// The answer is never empty, so a caller that checks the name first learns here that no video can
// be made.
std::string checkVideoName(const std::string&) {
    return "--video: this build of verlet-capture writes no video (it was made without "
           "FFmpeg's libraries)";
}

// Always null, so the three functions below have no video to work on; they only complete the
// interface.
VideoFile* openVideoFile(const std::string&, int, int, int) {
    return nullptr;
}

bool appendVideoFrame(VideoFile*, const unsigned char*, const short*, int) {
    return false;
}

bool finishVideoFile(VideoFile*) {
    return false;
}

void discardVideoFile(VideoFile*) {}
