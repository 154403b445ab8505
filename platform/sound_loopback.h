// Extensions of the sound service for the capture tool and the tests, offered
// by the OpenAL backend. The program's own code never includes this header.
#pragma once

// From the next device opened on, sound goes into memory instead of to the
// default output: stereo, 16 bits, at sampleRate, mixed only when rendered.
// Call before the sound bank is created. False when the library cannot do it.
bool useLoopbackSound(int sampleRate);

// Mixes the next frames of the open loopback device into interleavedStereo
// (left, right, left, ...). Gives silence when no loopback device is open.
void renderLoopbackSound(short* interleavedStereo, int frames);
