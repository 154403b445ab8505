// The run as one video file with its sound (--video): WebM with VP9 and Opus,
// or MP4 with H.264 and AAC for a name ending in ".mp4", written through
// FFmpeg's libraries a frame at a time, under a temporary name until it is
// finished (output_file.h). A build without those libraries writes no video.
#pragma once

#include <string>

// What this build writes, for the usage: the containers and their codecs.
std::string videoFormatsText();

struct VideoFile;

// Why the last call below failed, in words for the user.
const char* videoProblem();

// The format path asks for is one this build can write: "" or why not.
std::string checkVideoName(const std::string& path);
// A new video of width x height pictures at 60 a second, with stereo sound
// at sampleRate. Null on failure (videoProblem says why).
VideoFile* openVideoFile(const std::string& path, int width, int height, int sampleRate);
// One frame: its picture (RGBA, top row first, width x height as opened)
// and its sound (16-bit stereo, samples per channel). False once a write
// failed; the file is then abandoned by finishVideoFile.
bool appendVideoFrame(VideoFile* video, const unsigned char* rgba, const short* sound, int samples);
// Ends the streams and puts the file in place. False on failure (the file is
// then removed); either way video is freed.
bool finishVideoFile(VideoFile* video);
// Closes and removes it, unfinished.
void discardVideoFile(VideoFile* video);
