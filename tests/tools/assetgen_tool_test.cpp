// verlet-assetgen's command line: the usual conventions, and a folder that is
// not the demo's assets is left alone unless asked for.
#include "tests/harness/small_disk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// What one run of the tool left behind; exitCode stays -1 unless the shell that ran it exited
// normally.
struct ToolRun {
    int exitCode = -1;
    std::string out, err;
};

// A file that cannot be opened reads as an empty string, so a missing capture looks the same as no
// output.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class AssetGenerator : public ::testing::Test {
  protected:
    fs::path here; // the working folder of every run

    void SetUp() override {
        // mkdtemp replaces the six X's in place, so the pattern has to be a writable array and
        // holds the real name afterwards.
        char pattern[] = "/tmp/verlet-assetgen-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        here = pattern;
    }
    void TearDown() override { fs::remove_all(here); }

    // Both output streams go to files beside the working folder, named after it, because
    // entries(here) would otherwise count them as the tool's work. The arguments reach the shell
    // unquoted, so it splits them: "assets more" arrives as two words and an empty string as none.
    ToolRun generate(const std::string& arguments) {
        const std::string command = "cd '" + here.string() + "' && " VERLET_ASSETGEN_PATH " " +
                                    arguments + " >../" + here.filename().string() + ".out 2>../" +
                                    here.filename().string() + ".err";
        ToolRun run;
        const int status = std::system(command.c_str());
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        const fs::path out = here.parent_path() / (here.filename().string() + ".out");
        const fs::path err = here.parent_path() / (here.filename().string() + ".err");
        run.out = readText(out);
        run.err = readText(err);
        fs::remove(out);
        fs::remove(err);
        return run;
    }

    // Counts files and folders at every depth, but not the starting folder itself; a folder that
    // does not exist makes the iterator throw.
    std::size_t entries(const fs::path& folder) {
        std::size_t count = 0;
        for (auto it = fs::recursive_directory_iterator(folder);
             it != fs::recursive_directory_iterator(); ++it) {
            ++count;
        }
        return count;
    }
};

constexpr std::size_t writtenEntries = 13; // 8 pictures and sounds, icons/ and 4 icons

} // namespace

TEST_F(AssetGenerator, ArgumentsThatBeginWithADashAreNeverFolders) {
    for (const char* bad :
         {"", "--frobnicate assets", "-x assets", "assets more", "--force=yes a", "--help=me"}) {
        ToolRun run = generate(bad);
        EXPECT_EQ(run.exitCode, 2) << bad;
        // Exactly one newline: the complaint is a single line, with no usage text after it.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << bad << ": " << run.err;
    }
    EXPECT_EQ(entries(here), 0u) << "no folder is ever named after a flag";

    // After a bare -- the same kind of name is accepted as a folder.
    EXPECT_EQ(generate("-- -assets").exitCode, 0);
    EXPECT_EQ(entries(here / "-assets"), writtenEntries);
}

TEST_F(AssetGenerator, WritesOnlyIntoItsOwnKindOfFolder) {
    ASSERT_EQ(generate("new/assets").exitCode, 0);
    EXPECT_EQ(entries(here / "new/assets"), writtenEntries);
    // Again over its own output, and over the demo's folder with its settings.
    std::ofstream(here / "new/assets/gamesettings.xml") << "<settings/>";
    EXPECT_EQ(generate("new/assets").exitCode, 0);

    fs::create_directory(here / "papers");
    std::ofstream(here / "papers/thesis.tex") << "\\begin{document}";
    ToolRun refused = generate("papers");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("papers holds other things than the demo's assets"),
              std::string::npos)
        << refused.err;
    // The refusal added nothing: thesis.tex is still the one entry. With --force the tool's 13
    // join it, making 14, so nothing already there is deleted.
    EXPECT_EQ(entries(here / "papers"), 1u);
    EXPECT_EQ(generate("--force papers").exitCode, 0);
    EXPECT_EQ(entries(here / "papers"), writtenEntries + 1);

    std::ofstream(here / "plain-file") << "x";
    ToolRun notFolder = generate("plain-file");
    EXPECT_EQ(notFolder.exitCode, 1);
    EXPECT_EQ(notFolder.err, "verlet-assetgen: cannot write plain-file: Not a directory\n");
}

TEST_F(AssetGenerator, AFullDiskLeavesOnlyWholeFilesBehind) {
    SmallDisk disk = mountSmallDisk("200k");
    if (disk.folder.empty()) {
        GTEST_SKIP() << disk.whyNot << ": the full-disk case is skipped";
    }
    ToolRun run = generate(disk.folder + "/assets");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(": No space left on device\n"), std::string::npos) << run.err;
    for (auto it = fs::recursive_directory_iterator(disk.folder);
         it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        EXPECT_EQ(name.find(".partial"), std::string::npos) << name;
        if (it->is_regular_file()) {
            // A file left is the one a run with room writes.
            const fs::path written =
                here / "room" / fs::relative(it->path(), disk.folder + "/assets");
            // The reference run is made once, at the first regular file met, and goes into the
            // test's own folder rather than onto the small disk. A file at assets/icons/a is then
            // compared with room/icons/a byte for byte, so one that was cut short shows up.
            if (!fs::exists(here / "room")) {
                ASSERT_EQ(generate("room").exitCode, 0);
            }
            EXPECT_EQ(readText(it->path()), readText(written)) << name;
        }
    }
    unmountSmallDisk(&disk);
}
