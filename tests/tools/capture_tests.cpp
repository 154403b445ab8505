// The whole program, end to end: the capture tool runs it headless on the
// default assets, and the tests look at the pictures, the sound and the trace
// it wrote.
#include "capture_run.h"
#include "tests/harness/small_disk.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

// The runs' folders go when the tests are done.
struct CaptureFolders : ::testing::Environment {
    void TearDown() override { removeCaptureDirs(); }
};
const auto* folders = ::testing::AddGlobalTestEnvironment(new CaptureFolders);

// The configured 1024 x 768 client area, as the window frame model makes it:
// the outer size is computed for a sizing frame and a menu bar, the window is
// created with a dialog frame, so its client area comes out larger.
constexpr int clientWidth = 1034;
constexpr int clientHeight = 798;

// Where a world position (pixels, y up, 1024 x 768) lands in the picture,
// which the projection stretches over the client area.
void screenPoint(const TracedBody& body, int* x, int* y) {
    *x = static_cast<int>(body.x * clientWidth / 1024.0f);
    *y = static_cast<int>((768.0f - body.y) * clientHeight / 768.0f);
}

bool looksWooden(const unsigned char* p) {
    return p[0] > 140 && p[0] > p[2] + 60 && p[1] > p[2];
}

bool looksLikeRedBall(const unsigned char* p) {
    return p[0] > 110 && p[1] < 90 && p[2] < 90;
}

// Each disc and ball of the trace shows its own picture at its place.
void expectStructuresWhereTraced(const Picture& picture, const std::vector<TracedBody>& bodies) {
    int checked = 0;
    for (const TracedBody& body : bodies) {
        if (body.kind != 1 && body.kind != 2) {
            continue;
        }
        int x = 0, y = 0;
        screenPoint(body, &x, &y);
        ASSERT_TRUE(x >= 0 && x < picture.width && y >= 0 && y < picture.height);
        const unsigned char* pixel = picture.at(x, y);
        if (body.kind == 2) {
            EXPECT_TRUE(looksWooden(pixel))
                << "wooden disc " << body.entry << " at " << x << "," << y;
        } else {
            EXPECT_TRUE(looksLikeRedBall(pixel))
                << "ball " << body.entry << " at " << x << "," << y;
        }
        ++checked;
    }
    EXPECT_GE(checked, 4);
}

TEST(Capture, FramesShowSceneZeroWhereThePhysicsPutsIt) {
    CaptureResult run = runCapture("--frames 30 --png-every 30 --out out --trace trace.csv");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    Picture frame = readPng(run.dir + "/out/frame-00030.png");
    EXPECT_EQ(frame.width, clientWidth);
    EXPECT_EQ(frame.height, clientHeight);
    std::vector<TracedBody> bodies = readTrace(run.dir + "/trace.csv", 30);
    ASSERT_EQ(bodies.size(), 6u); // scene 0: two chains of two bodies and one link each
    expectStructuresWhereTraced(frame, bodies);
}

TEST(Capture, BackspaceShowsTheNextScene) {
    CaptureResult run =
        runCapture("--frames 11 --keys 11:backspace --png-every 1 --out out --trace trace.csv");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(readTrace(run.dir + "/trace.csv", 10).size(), 6u);
    std::vector<TracedBody> sceneOne = readTrace(run.dir + "/trace.csv", 11);
    EXPECT_EQ(sceneOne.size(), 10u); // two chains of three bodies and two links each
    Picture before = readPng(run.dir + "/out/frame-00010.png");
    Picture after = readPng(run.dir + "/out/frame-00011.png");
    EXPECT_NE(before.rgba, after.rgba);
    expectStructuresWhereTraced(after, sceneOne);
}

TEST(Capture, AKickChangesTheTrajectoryTheSameWayEveryRun) {
    CaptureResult first = runCapture("--frames 60 --keys 20:space --trace trace.csv");
    CaptureResult second = runCapture("--frames 60 --keys 20:space --trace trace.csv");
    CaptureResult unkicked = runCapture("--frames 60 --trace trace.csv");
    ASSERT_EQ(first.exitCode, 0) << first.errors;
    std::string kickedTrace = readFile(first.dir + "/trace.csv");
    EXPECT_EQ(kickedTrace, readFile(second.dir + "/trace.csv"));
    EXPECT_NE(kickedTrace, readFile(unkicked.dir + "/trace.csv"));
}

// 16-bit stereo samples of a WAV file the capture tool wrote (44-byte header).
std::vector<short> samplesOf(const std::string& wav) {
    std::vector<short> samples((wav.size() - 44) / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        unsigned low = static_cast<unsigned char>(wav[44 + 2 * i]);
        unsigned high = static_cast<unsigned char>(wav[45 + 2 * i]);
        samples[i] = static_cast<short>(low | (high << 8));
    }
    return samples;
}

int loudest(const std::vector<short>& samples, size_t from, size_t to) {
    int peak = 0;
    for (size_t i = from; i < to && i < samples.size(); ++i) {
        peak = std::max(peak, std::abs(int(samples[i])));
    }
    return peak;
}

TEST(Capture, TheMixIsSilentUntilTheFirstHardHitAndSoundsAfterIt) {
    CaptureResult run = runCapture("--frames 120 --audio mix.wav");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    std::string wav = readFile(run.dir + "/mix.wav");
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(wav.compare(0, 4, "RIFF"), 0);
    std::vector<short> samples = samplesOf(wav);
    const size_t perFrame = 44100 / 60 * 2;
    EXPECT_EQ(samples.size(), 120 * perFrame);
    // The bodies fall for 55 frames before the first one hits the floor hard
    // (the mixer may dither silence by a step or two).
    EXPECT_LE(loudest(samples, 0, 50 * perFrame), 4);
    EXPECT_GT(loudest(samples, 55 * perFrame, samples.size()), 1000);
}

TEST(Capture, AMissingSpriteEndsWithItsMessageAndExitCodeOne) {
    std::string dir = copyOfAssets();
    ASSERT_FALSE(dir.empty());
    std::string settings = readFile(dir + "/gamesettings.xml");
    size_t row = settings.find("<sprite name=\"stick\"");
    ASSERT_NE(row, std::string::npos);
    settings.erase(row, settings.find('\n', row) - row);
    std::ofstream(dir + "/gamesettings.xml") << settings;

    CaptureResult run = runCapture("--frames 5", dir);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find("Cannot load sprite \"stick\".\n"), std::string::npos) << run.errors;
}

TEST(Capture, BadArgumentsEndWithExitCodeTwo) {
    for (const char* arguments : {"--frames -3", "--keys 5:tab", "--no-such-flag 1", "--frames",
                                  "--frames=", "--frames=x3", "--help=yes", "-x"}) {
        CaptureResult run = runCapture(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments;
        EXPECT_NE(run.errors.find("verlet-capture:"), std::string::npos) << arguments;
    }
}

TEST(Capture, TakesValuesAfterAnEqualsSignToo) {
    // A value after '=' is the same value.
    CaptureResult joined = runCapture("--frames=4 --trace=trace.csv --keys=2:space");
    CaptureResult apart = runCapture("--frames 4 --trace trace.csv --keys 2:space");
    ASSERT_EQ(joined.exitCode, 0) << joined.errors;
    ASSERT_EQ(apart.exitCode, 0) << apart.errors;
    EXPECT_EQ(readFile(joined.dir + "/trace.csv"), readFile(apart.dir + "/trace.csv"));
    EXPECT_EQ(readTrace(joined.dir + "/trace.csv", 4).size(), 6u);
}

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.') {
                names.push_back(entry->d_name);
            }
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::size_t lineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// An OpenGL older than the layer needs (Mesa told to offer 3.0 at most) is
// named on the line after the message.
TEST(Capture, AnOpenGlTooOldForTheLayerIsNamed) {
    setenv("MESA_GL_VERSION_OVERRIDE", "3.0", 1);
    CaptureResult run = runCapture("--frames 1");
    unsetenv("MESA_GL_VERSION_OVERRIDE");
    EXPECT_EQ(run.exitCode, 1);
    const std::string message = "Unable to initialize Direct3D device.\n";
    ASSERT_EQ(run.errors.rfind(message, 0), 0u) << run.errors;
    const std::string detail = run.errors.substr(message.size());
    EXPECT_EQ(lineCount(detail), 1u) << run.errors;
    EXPECT_TRUE(detail.find("OpenGL") != std::string::npos) << run.errors;
}

const std::string noSpace = ": No space left on device\n";

// Every file that cannot be written is named with the reason, on one line,
// and the run ends with exit code 1.
TEST(Capture, OutputsThatCannotBeWrittenAreNamed) {
    const struct {
        const char* arguments;
        std::string errors;
    } cases[] = {
        {"--frames 3 --png-every 1 --sheet /dev/full",
         "verlet-capture: cannot write /dev/full" + noSpace},
        {"--frames 3 --audio /dev/full", "verlet-capture: cannot write /dev/full" + noSpace},
        {"--frames 3 --trace /dev/full", "verlet-capture: cannot write /dev/full" + noSpace},
        {"--frames 3 --png-every 1 --out /dev/null",
         "verlet-capture: cannot write /dev/null: Not a directory\n"},
        // In the run's own folder, where nothing else can make it.
        {"--frames 3 --trace no-such-folder/trace.csv",
         "verlet-capture: cannot write RUN/no-such-folder/trace.csv: No such file or directory\n"},
    };
    for (const auto& c : cases) {
        CaptureResult run = runCapture(c.arguments);
        std::string errors = c.errors;
        if (errors.find("RUN/") != std::string::npos) {
            errors.replace(errors.find("RUN/"), 3, run.dir);
        }
        EXPECT_EQ(run.exitCode, 1) << c.arguments;
        EXPECT_EQ(run.errors, errors) << c.arguments;
    }
}

// Outputs that could not be valid, or would pass what their format holds,
// are refused before the run, and nothing is written.
TEST(Capture, OutputsThatCouldNotBeValidAreRefused) {
    const struct {
        const char* arguments;
        int exitCode;
        const char* errors; // the start of stderr
    } cases[] = {
        {"--frames 10 --sheet sheet.png", 2, "verlet-capture: --sheet needs frame pictures"},
        {"--frames 0 --png-every 1 --sheet sheet.png", 2,
         "verlet-capture: --sheet needs frame pictures"},
        {"--frames 121 --png-every 1 --sheet sheet.png", 2,
         "verlet-capture: --sheet holds at most 120 frames"},
        {"--frames 100000000 --png-every 1 --sheet sheet.png", 2,
         "verlet-capture: --sheet holds at most 120 frames"},
        {"--frames 1460874 --audio mix.wav", 1,
         "verlet-capture: cannot write RUN/mix.wav: 1460874 frames of sound would pass the 4 GiB"},
        {"--frames 5 --audio same.wav --trace same.wav", 2,
         "verlet-capture: --audio and --trace name the same file, 'same.wav': each needs its own"},
        {"--frames 5 --png-every 1 --sheet x.csv --trace x.csv", 2,
         "verlet-capture: --sheet writes a .png file, not .csv: 'x.csv'"},
        {"--frames 5 --png-every 1 --sheet sheet.jpg", 2,
         "verlet-capture: --sheet writes a .png file, not .jpg: 'sheet.jpg'"},
        {"--frames 5 --audio mix.mp3", 2,
         "verlet-capture: --audio writes a .wav file, not .mp3: 'mix.mp3'"},
        {"--frames 10 --keys 20:space", 2,
         "verlet-capture: --keys sends a key before frame 20, after the last of the 10 frames"},
        {"--keys 121:enter", 2,
         "verlet-capture: --keys sends a key before frame 121, after the last of the 120 frames"},
    };
    for (const auto& c : cases) {
        CaptureResult run = runCapture(c.arguments);
        std::string errors = c.errors;
        if (errors.find("RUN/") != std::string::npos) {
            errors.replace(errors.find("RUN/"), 3, run.dir);
        }
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments;
        EXPECT_EQ(run.errors.rfind(errors, 0), 0u) << c.arguments << "\n" << run.errors;
        EXPECT_EQ(lineCount(run.errors), 1u) << run.errors;
        const std::vector<std::string> written = filesIn(run.dir);
        EXPECT_EQ(written, (std::vector<std::string>{"errors.txt", "output.txt"})) << c.arguments;
    }
}

// A run of no frames writes the trace's header and a mix of no samples: files
// that any reader takes, not missing ones.
TEST(Capture, NoFramesGiveValidEmptyOutputs) {
    CaptureResult run = runCapture("--frames 0 --trace trace.csv --audio mix.wav");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(readFile(run.dir + "/trace.csv"),
              "step,entry,kind,x,y,z,prevX,prevY,prevZ,radius,angle,scaleX,scaleY\n");
    const std::string wav = readFile(run.dir + "/mix.wav");
    ASSERT_EQ(wav.size(), 44u);
    EXPECT_EQ(wav.compare(0, 4, "RIFF"), 0);
    EXPECT_EQ(wav.substr(4, 4), std::string("\x24\0\0\0", 4)); // 36: the header alone
    EXPECT_EQ(wav.substr(40, 4), std::string(4, '\0'));
}

TEST(Capture, AFullDiskLeavesOnlyWholeFilesBehind) {
    SmallDisk disk = mountSmallDisk("1m");
    if (disk.folder.empty()) {
        GTEST_SKIP() << disk.whyNot << ": the full-disk cases are skipped";
    }
    // Frame pictures of some 600 kB each: the run ends at the first that
    // does not fit, and every picture left is whole.
    const std::string frames = disk.folder + "/frames";
    CaptureResult run = runCapture("--frames 300 --png-every 1 --out " + frames);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(lineCount(run.errors), 1u) << run.errors;
    EXPECT_EQ(run.errors.rfind("verlet-capture: cannot write " + frames + "/frame-", 0), 0u)
        << run.errors;
    EXPECT_NE(run.errors.find(".png" + noSpace), std::string::npos) << run.errors;
    const std::vector<std::string> left = filesIn(frames);
    EXPECT_FALSE(left.empty());
    for (const std::string& name : left) {
        const Picture picture = readPng(frames + "/" + name);
        EXPECT_EQ(picture.width, clientWidth) << name;
        EXPECT_EQ(picture.height, clientHeight) << name;
    }
    std::system(("rm -rf '" + frames + "'").c_str());

    // A sound mix of 2 s (some 350 kB) onto the 64 kB left.
    ASSERT_TRUE(fillSmallDisk(disk, 64 * 1024));
    const std::string mix = disk.folder + "/mix.wav";
    run = runCapture("--frames 120 --audio " + mix);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors, "verlet-capture: cannot write " + mix + noSpace);
    EXPECT_EQ(filesIn(disk.folder), std::vector<std::string>{"filler"});
    unmountSmallDisk(&disk);
}

TEST(Capture, AReadOnlyDiskIsNamed) {
    SmallDisk disk = mountSmallDisk("64k", true);
    if (disk.folder.empty()) {
        GTEST_SKIP() << disk.whyNot << ": the read-only cases are skipped";
    }
    const std::string readOnly = ": Read-only file system\n";
    CaptureResult run = runCapture("--frames 2 --png-every 1 --out " + disk.folder + "/frames");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors, "verlet-capture: cannot write " + disk.folder + "/frames" + readOnly);
    run = runCapture("--frames 2 --png-every 1 --sheet " + disk.folder + "/sheet.png");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors, "verlet-capture: cannot write " + disk.folder + "/sheet.png" + readOnly);
    unmountSmallDisk(&disk);
}

// A capture started in the background in a fresh folder, for the cases that
// act on it while it runs.
struct RunningCapture {
    pid_t pid = -1;
    std::string dir;
};

RunningCapture startCapture(const std::string& arguments) {
    RunningCapture running;
    running.dir = runCapture("--version").dir; // a fresh folder of the runs'
    running.pid = fork();
    if (running.pid == 0) {
        const std::string command = "cd '" + running.dir + "' && exec '" CAPTURE_TOOL "' --dir '" +
                                    ASSETS_DIR "' " + arguments + " 2> errors.txt > output.txt";
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return running;
}

using Clock = std::chrono::steady_clock;

// The exit code, or -1 when it has not ended by the deadline (it is then killed).
int waitForCapture(
    RunningCapture* running, Clock::time_point deadline,
    const std::function<void()>& meanwhile = [] {}) {
    int status = 0;
    while (waitpid(running->pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(running->pid, SIGKILL);
            waitpid(running->pid, &status, 0);
            return -1;
        }
        meanwhile();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Stopped from outside in the middle of a long run, the tool says so, leaves
// nothing that looks finished and ends as a shell reports the signal; killed
// with SIGKILL, it says nothing and leaves nothing of its outputs either.
TEST(Capture, AnInterruptedRunLeavesNothingThatLooksFinished) {
    const struct {
        int signalNumber;
        const char* name;
    } cases[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGQUIT, "SIGQUIT"}, {SIGKILL, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunningCapture running = startCapture(
            "--frames 100000 --png-every 1000 --out out --sheet sheet.png --audio mix.wav "
            "--trace trace.csv");
        // Well into the run: its first picture is written.
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (!std::ifstream(running.dir + "/out/frame-01000.png") && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(running.pid, c.signalNumber);
        const auto stopped = Clock::now();
        const int exitCode = waitForCapture(&running, stopped + std::chrono::seconds(10));
        EXPECT_EQ(exitCode, 128 + c.signalNumber);
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - stopped).count(), 2.0);
        const std::string errors = readFile(running.dir + "/errors.txt");
        if (c.signalNumber == SIGKILL) {
            EXPECT_EQ(errors, "");
        } else {
            EXPECT_EQ(errors.rfind(std::string("verlet-capture: interrupted by ") + c.name, 0), 0u)
                << errors;
            EXPECT_EQ(lineCount(errors), 1u) << errors;
        }
        EXPECT_EQ(filesIn(running.dir),
                  (std::vector<std::string>{"errors.txt", "out", "output.txt"}));
    }
}

// The mix is written as it is mixed: a reader at the other end of a pipe gets
// the header, with the size of the whole run, and the first frames while the
// run goes on.
TEST(Capture, TheMixIsWrittenWhileTheRunGoesOn) {
    RunningCapture running = startCapture("--frames 100000 --audio mix.wav");
    const std::string pipe = running.dir + "/mix.wav";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string received;
    auto drain = [&] {
        char bytes[65536];
        ssize_t got = 0;
        while ((got = read(reader, bytes, sizeof bytes)) > 0) {
            received.append(bytes, static_cast<std::size_t>(got));
        }
    };
    const std::size_t tenFrames = 44 + 10 * 44100 / 60 * 4;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (received.size() < tenFrames && Clock::now() < deadline) {
        drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GE(received.size(), tenFrames);
    EXPECT_EQ(received.compare(0, 4, "RIFF"), 0);
    const std::uint32_t announced =
        static_cast<unsigned char>(received[40]) | static_cast<unsigned char>(received[41]) << 8 |
        static_cast<unsigned char>(received[42]) << 16 |
        static_cast<std::uint32_t>(static_cast<unsigned char>(received[43])) << 24;
    EXPECT_EQ(announced, 100000u * (44100 / 60) * 4);
    kill(running.pid, SIGTERM);
    EXPECT_EQ(waitForCapture(&running, Clock::now() + std::chrono::seconds(10), drain), 143);
    close(reader);
}

// On a terminal the run says how far it is, on one line of standard error
// rewritten in place and erased at the end; into a file it says nothing.
TEST(Capture, ShowsItsProgressOnATerminalOnly) {
    CaptureResult onFile = runCapture("--frames 600 --trace trace.csv");
    EXPECT_EQ(onFile.exitCode, 0);
    EXPECT_EQ(onFile.errors, "");

    // script gives the run a terminal, and writes what reached it to its
    // standard output (standard error included).
    const std::string dir = runCapture("--version").dir;
    const std::string command = "cd '" + dir +
                                "' && script -qfec \"'" CAPTURE_TOOL "' --dir '" ASSETS_DIR
                                "' --frames 600 --trace trace.csv\" "
                                "/dev/null > terminal.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string terminal = readFile(dir + "/terminal.txt");
    EXPECT_NE(terminal.find("\rframe "), std::string::npos) << terminal;
    EXPECT_NE(terminal.find(" of 600 ("), std::string::npos) << terminal;
    EXPECT_NE(terminal.find(" gone, "), std::string::npos) << terminal;
    EXPECT_NE(terminal.find(" to go"), std::string::npos) << terminal;
    // Ends erased: spaces over the last line, and back to its start.
    const std::size_t last = terminal.rfind('\r', terminal.size() - 2);
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(terminal.find_first_not_of(' ', last + 1), terminal.find_last_of('\r'))
        << terminal.substr(last);
    EXPECT_EQ(readFile(dir + "/trace.csv"), readFile(onFile.dir + "/trace.csv"));
}

// What FFmpeg's own tools say of a file: ffprobe's "key=value" lines, and the
// sound decoded to 16-bit stereo at 44.1 kHz.
std::string probe(const std::string& path, const std::string& entries) {
    std::string said;
    const std::string command = "ffprobe -v error -count_frames -of default=noprint_wrappers=1 " +
                                entries + " '" + path + "'";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            said.append(buffer, n);
        }
        EXPECT_EQ(pclose(pipe), 0) << command;
    } else {
        ADD_FAILURE() << command;
    }
    return said;
}

std::vector<short> decodedSound(const std::string& path) {
    const std::string raw = path + ".raw";
    const std::string command =
        "ffmpeg -v error -y -i '" + path + "' -f s16le -ac 2 -ar 44100 '" + raw + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    const std::string bytes = readFile(raw);
    std::vector<short> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

std::vector<short> wavSamples(const std::string& path) {
    const std::string bytes = readFile(path).substr(44);
    std::vector<short> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// The run as one video, in each container: every frame at 60 a second and
// the back buffer's size, and the mix, which decodes to what the WAV holds
// but for the codec's loss.
TEST(CaptureVideo, HoldsEveryFrameAndTheMix) {
    const struct {
        const char* name;
        const char* video;
        const char* audio;
        std::size_t trailingSamples; // the codec's padding after the end, at most
    } cases[] = {{"run.webm", "vp9", "opus", 0}, {"run.mp4", "h264", "aac", 2 * 2048}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureResult run =
            runCapture(std::string("--frames 90 --audio mix.wav --video ") + c.name);
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_EQ(run.errors, "");
        const std::string path = run.dir + "/" + c.name;
        EXPECT_EQ(probe(path, "-select_streams v -show_entries "
                              "stream=codec_name,width,height,r_frame_rate,nb_read_frames"),
                  std::string("codec_name=") + c.video +
                      "\nwidth=1034\nheight=798\nr_frame_rate=60/1\nnb_read_frames=90\n");
        EXPECT_EQ(probe(path, "-select_streams a -show_entries stream=codec_name,channels"),
                  std::string("codec_name=") + c.audio + "\nchannels=2\n");
        const double duration = std::atof(
            probe(path, "-show_entries format=duration").substr(std::strlen("duration=")).c_str());
        EXPECT_NEAR(duration, 1.5, 0.021); // 90 frames, give or take an Opus packet

        const std::vector<short> mix = wavSamples(run.dir + "/mix.wav");
        const std::vector<short> decoded = decodedSound(path);
        ASSERT_EQ(mix.size(), 90u * 735 * 2);
        ASSERT_GE(decoded.size(), mix.size());
        EXPECT_LE(decoded.size(), mix.size() + c.trailingSamples);
        double error = 0, energy = 0;
        for (std::size_t i = 0; i < mix.size(); ++i) {
            error += (double(mix[i]) - decoded[i]) * (double(mix[i]) - decoded[i]);
            energy += double(mix[i]) * mix[i];
        }
        EXPECT_GT(energy, 0) << "the run was silent";
        EXPECT_LT(error / energy, 0.01) << "the decoded sound is not the mix";
    }
}

// Stopped in the middle, the video is not left behind, nor its temporary file.
TEST(CaptureVideo, AnInterruptedRunLeavesNoVideo) {
    RunningCapture running = startCapture("--frames 100000 --video run.webm");
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    // The video being written is a file of the run's folder that the tool
    // holds open; it may have no name there yet.
    auto written = [&] {
        const std::string descriptors = "/proc/" + std::to_string(running.pid) + "/fd";
        for (const std::string& name : filesIn(descriptors)) {
            const std::string link = descriptors + "/" + name;
            char target[4096] = {};
            struct stat status;
            if (readlink(link.c_str(), target, sizeof target - 1) > 0 &&
                std::string(target).rfind(running.dir + "/", 0) == 0 &&
                stat(link.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
                status.st_size > 65536) {
                return true;
            }
        }
        return false;
    };
    while (!written() && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(written()) << "no video being written";
    kill(running.pid, SIGTERM);
    EXPECT_EQ(waitForCapture(&running, Clock::now() + std::chrono::seconds(10)), 143);
    EXPECT_EQ(filesIn(running.dir), (std::vector<std::string>{"errors.txt", "output.txt"}));
}

} // namespace
