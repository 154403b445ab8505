// The picture and sound files the tools write, through output_file.h: a file
// that cannot be written whole is not left behind.
#pragma once

#include <string>
#include <vector>

// An RGBA picture of 4 bytes a pixel, top row first, as PNG. Returns 0, or
// the errno of the failure.
int writePngFile(const std::string& path, int width, int height, const unsigned char* rgba);

// 16-bit PCM samples, channels interleaved, as RIFF WAVE. Returns 0, or the
// errno of the failure.
int writeWavFile(const std::string& path, int channels, int sampleRate,
                 const std::vector<short>& samples);
