/*
 * Turns the calls reported by the recording graphics and sound backends into lines of one log and
 * counts the presented frames. resetSubsystemProbes connects the listeners and has to run before
 * the program starts; from then on they write into the shared probes, which the tests and the
 * script runner read.
 */
#include "tests/app/subsystem_probes.h"

#include "base/shell_values.h"
#include "physics/world.h"
#include "platform/graphics/graphics_hooks.h"
#include "platform/graphics/graphics_recording.h"
#include "platform/sound_recording.h"

#include <filesystem>

SubsystemProbes probes;

namespace {

// The picture names must match those added in resetSubsystemProbes, and the sound files those
// copied by writeSubsystemSounds.
const char* const subsystemSettings = R"(
  <sound cps="1" bps="16" rate="22050"/>
  <sounds level="0">
    <sound file="knock.wav" copies="4"/>
    <sound file="bounce.wav" copies="4"/>
    <sound file="thud.wav" copies="3"/>
  </sounds>
  <images><image name="background" src="background.png"/></images>
  <sprites>
    <sprite name="ball" file="ball.png"/>
    <sprite name="woodcircle" file="woodcircle.png"/>
    <sprite name="spring" file="spring.png"/>
    <sprite name="stick" file="stick.png"/>
  </sprites>
)";

void note(const std::string& line) {
    if (probes.record) {
        probes.record(line);
    } else {
        probes.ownLog.push_back(line);
    }
}

void noteGraphics(const std::string& text) {
    note("graphics " + text);
}

void noteSound(const std::string& line) {
    if (line == "open") {
        // Read before the line is logged; -1 means no body list, while 0 means an empty one.
        probes.bodiesWhenSoundOpened = world.bodyList ? world.bodyList->count : -1;
    }
    note("sound " + line);
}

// Adds one time per frame, so elapsedAtFrames has as many entries as framesRendered counts.
void countFrame(GraphicsDevice*) {
    ++probes.framesRendered;
    probes.elapsedAtFrames.push_back(elapsedMs);
}

} // namespace

std::string settingsWith(const std::string& windowSettings) {
    return "<?xml version=\"1.0\"?>\n<settings>" + windowSettings + subsystemSettings +
           "</settings>\n";
}

void writeSubsystemSounds(const std::string& folder) {
    for (const char* name : {"knock.wav", "bounce.wav", "thud.wav"}) {
        std::filesystem::copy_file(std::string(VERLET_ASSETS_DIR) + "/" + name, folder + "/" + name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

void resetSubsystemProbes() {
    // This also clears record, so a caller that wants its own log sets it afterwards.
    probes = SubsystemProbes{};
    resetGraphicsRecording();
    resetSoundRecording();
    addRecordedPicture("background.png", 1024, 768);
    addRecordedPicture("ball.png", 64, 64);
    addRecordedPicture("woodcircle.png", 64, 64);
    addRecordedPicture("spring.png", 256, 32);
    addRecordedPicture("stick.png", 256, 16);
    listenToGraphicsCalls(noteGraphics);
    listenToSoundCalls(noteSound);
    setPresentHook(countFrame);
}
