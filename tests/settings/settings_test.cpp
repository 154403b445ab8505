/*
 * Feeds small XML texts to the settings readers and checks what they return or leave in the window
 * globals. Apart from the loading test, which goes through a real file, texts are parsed in memory
 * and settingsRoot is pointed at the result, since the readers start from that global. The pointer
 * refers into a TiXmlDocument, so it must be cleared when the document goes away. Many tables pin
 * down the same habits: the first matching element decides, names are case-sensitive, and numbers
 * are read up to the first character that does not fit.
 */
#include "settings/settings.h"

#include "base/shell_values.h"
#include "tests/harness/scratch_folder.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Parses a settings text in memory and makes it the program's settings.
class SettingsTest : public ::testing::Test {
  protected:
    void use(const std::string& xml) {
        // Parsing adds to what the document already holds, so without this the lookup below would
        // find the first case's <settings> again.
        document.Clear();
        document.Parse(xml.c_str());
        ASSERT_FALSE(document.Error()) << xml;
        settingsRoot = document.FirstChildElement("settings");
    }
    // Also called by hand inside table loops, so that a value from one case cannot pass for the
    // result of the next.
    void SetUp() override {
        windowTitle[0] = '\0';
        windowWidth = 0;
        windowHeight = 0;
    }
    // The document is destroyed with the fixture, and settingsRoot must not keep pointing into it.
    void TearDown() override { settingsRoot = nullptr; }

    TiXmlDocument document;
};

std::string settings(const std::string& body) {
    return "<settings>" + body + "</settings>";
}

TEST(LoadSettings, ReportsTheFileProblemsWithTheFileName) {
    struct Case {
        const char* content; // null: no file at all
        const char* message; // null: success
    };
    // A missing file and one with an unclosed tag give the same message; a well-formed file with
    // another root element gives its own.
    const Case cases[] = {
        {nullptr, "Cannot load settings file gamesettings.xml."},
        {"<settings><game name='x'>", "Cannot load settings file gamesettings.xml."},
        {"<config/>", "Cannot find <settings> tag in gamesettings.xml."},
        {"<?xml version='1.0'?><settings/>", nullptr},
    };
    const std::string folder = makeScratchFolder("verlet-settings-");
    const std::string path = folder + "/gamesettings.xml";
    for (const Case& c : cases) {
        // Removes the previous case's file, so that null content really means no file.
        std::remove(path.c_str());
        if (c.content != nullptr) {
            FILE* file = std::fopen(path.c_str(), "w");
            ASSERT_NE(file, nullptr);
            std::fputs(c.content, file);
            std::fclose(file);
        }
        TiXmlDocument document(path.c_str());
        const char* message = loadSettings(document);
        if (c.message == nullptr) {
            EXPECT_EQ(message, nullptr);
            EXPECT_NE(settingsRoot, nullptr);
        } else {
            ASSERT_NE(message, nullptr) << (c.content ? c.content : "no file");
            // The message gives the bare file name, although the document was opened with the
            // folder's path.
            EXPECT_STREQ(message, c.message);
            EXPECT_EQ(settingsRoot, nullptr);
        }
    }
    // The file goes first because filesystem::remove only deletes an empty folder.
    std::remove(path.c_str());
    std::filesystem::remove(folder);
    // The last case succeeded, so this still points into a document that ended with its loop pass.
    settingsRoot = nullptr;
}

TEST(ReadInteger, ReadsLikePercentD) {
    struct Case {
        const char* text;
        bool read;
        int value; // expected; 99 is the value before reading
    };
    // Leading blanks and a sign are accepted and trailing text is ignored, but a blank after the
    // sign is not. On failure the target keeps its old value, here 99. 4294967297 is 2^32 + 1 and
    // comes out as 1.
    const Case cases[] = {
        {"640", true, 640},      {"640px", true, 640}, {"800abc", true, 800},
        {"  \t-12", true, -12},  {"+7", true, 7},      {"abc", false, 99},
        {"", false, 99},         {"- 5", false, 99},   {"px640", false, 99},
        {"4294967297", true, 1}, // beyond int: wraps instead of being undefined
    };
    for (const Case& c : cases) {
        int value = 99;
        EXPECT_EQ(readInteger(c.text, &value), c.read) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    int value = 5;
    EXPECT_FALSE(readInteger(nullptr, &value));
    EXPECT_EQ(value, 5);
}

TEST_F(SettingsTest, WindowSettingsFollowTheLookupRules) {
    struct Case {
        const char* body;
        const char* title;
        int width, height;
    };
    // Only direct children of <settings> count, and only the first of each name: in the fourth
    // case the first <renderer> has no width, so the second one's 800 is not used. Attribute names
    // are case-sensitive too, so Width is not found and the width stays 0.
    const Case cases[] = {
        {"<game name='Demo'/><renderer width='800' height='600'/>", "Demo", 800, 600},
        {"<renderer width='800abc' height='abc'/>", "", 800, 0},
        {"<renderer Width='800' height='600'/>", "", 0, 600},
        {"<renderer height='600'/><renderer width='800'/>", "", 0, 600},
        {"<game/><game name='second'/>", "", 0, 0},
        {"<Game name='x'/><other><renderer width='5'/></other>", "", 0, 0},
        {"<game name='a &amp; b'/>", "a & b", 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        use(settings(c.body));
        readWindowSettings();
        EXPECT_STREQ(windowTitle, c.title) << c.body;
        EXPECT_EQ(windowWidth, c.width) << c.body;
        EXPECT_EQ(windowHeight, c.height) << c.body;
    }
}

TEST_F(SettingsTest, ALongTitleIsCutOnACharacterBoundary) {
    struct Case {
        std::string name;
        std::string title;
    };
    const std::string e = "\xC3\xA9"; // two bytes
    // At most 255 bytes are kept. In the third case the two-byte character would take up bytes 255
    // and 256, so it is dropped whole and 254 remain. In the fourth it ends exactly at byte 255
    // and stays, and only the b is lost.
    const Case cases[] = {
        {std::string(255, 'a'), std::string(255, 'a')},
        {std::string(300, 'a'), std::string(255, 'a')},
        {std::string(254, 'a') + e, std::string(254, 'a')},
        {std::string(253, 'a') + e + "b", std::string(253, 'a') + e},
    };
    for (const Case& c : cases) {
        use(settings("<game name='" + c.name + "'/>"));
        readWindowSettings();
        EXPECT_EQ(std::string(windowTitle), c.title) << c.name.size();
    }
}

TEST(CheckWindowSize, RefusesSizesBelowOneAndAboveTheLargestWindow) {
    struct Case {
        int width, height;
        bool usable;
    };
    // Both limits are inclusive and apply to width and height separately: 1 and 8192 pass, 0 and
    // 8193 do not. 2147483647 is the largest int.
    const Case cases[] = {{1, 1, true},       {1024, 768, true},     {0, 768, false},
                          {1024, 0, false},   {-5, 10, false},       {8192, 8192, true},
                          {8193, 768, false}, {1024, 100000, false}, {2147483647, 768, false}};
    for (const Case& c : cases) {
        windowWidth = c.width;
        windowHeight = c.height;
        const char* message = checkWindowSize();
        // A null message means the size is usable.
        EXPECT_EQ(message == nullptr, c.usable) << c.width << "x" << c.height;
    }
    windowWidth = 0;
    windowHeight = 768;
    EXPECT_STREQ(checkWindowSize(), "The window size 0 x 768 in gamesettings.xml is not usable: "
                                    "width and height must be from 1 to 8192.");
}

// The message keeps the numbers as read; the line after it quotes what the
// file says, so that "big" or a number that wrapped can be found.
TEST_F(SettingsTest, AnUnusableSizeQuotesTheAttributes) {
    struct Case {
        const char* body;
        const char* size;   // as the message gives it
        const char* quoted; // the end of the detail line
    };
    // 99999999999 is reduced modulo 2^32: less 23 * 4294967296 it leaves 1215752191, a positive
    // int, which is why the detail shows both the text and the number read. A missing attribute,
    // one that is no number and a missing element all count as 0 but are worded differently.
    const Case cases[] = {
        {"<renderer width='big' height='768'/>", "0 x 768",
         "<renderer> width=\"big\" (not a number, so 0), height=\"768\""},
        {"<renderer width='99999999999' height='768'/>", "1215752191 x 768",
         "<renderer> width=\"99999999999\" (read as 1215752191), height=\"768\""},
        {"<renderer width='800px'/>", "800 x 0",
         "<renderer> width=\"800px\" (read as 800), no height (so 0)"},
        {"<game name='t'/>", "0 x 0", "no <renderer> element (so 0 x 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        SetUp();
        use(settings(c.body));
        readWindowSettings();
        ASSERT_NE(checkWindowSize(), nullptr);
        EXPECT_EQ(std::string(checkWindowSize()),
                  std::string("The window size ") + c.size +
                      " in gamesettings.xml is not usable: width and height must be from 1 to "
                      "8192.");
        const std::string detail = settingsProblem();
        // Only the end of the detail is compared, from the ": " before the quote on, hence the 2
        // added to the quote's length.
        EXPECT_EQ(detail.substr(detail.size() - std::strlen(c.quoted) - 2),
                  std::string(": ") + c.quoted);
    }
}

TEST_F(SettingsTest, SoundFormatComesFromTheFirstSoundUnderSettings) {
    struct Case {
        const char* body;
        int channels, bits, rate;
    };
    // Attributes that are missing leave the caller's values alone. The third case's <sound> is
    // nested in <sounds>, and the fourth case's second <sound> comes too late, so both keep 1
    // channel.
    const Case cases[] = {
        {"<sound cps='2' bps='16' rate='44100'/>", 2, 16, 44100},
        {"<sound bps='16'/>", 1, 16, 22050},
        {"<sounds><sound cps='2'/></sounds>", 1, 8, 22050},
        {"<sound rate='11025'/><sound cps='2'/>", 1, 8, 11025},
    };
    for (const Case& c : cases) {
        use(settings(c.body));
        int channels = 1, bits = 8, rate = 22050;
        readSoundFormatSettings(&channels, &bits, &rate);
        EXPECT_EQ(channels, c.channels) << c.body;
        EXPECT_EQ(bits, c.bits) << c.body;
        EXPECT_EQ(rate, c.rate) << c.body;
    }
}

TEST_F(SettingsTest, TheRunningLevelChoosesTheSoundSet) {
    struct Case {
        const char* body;
        const char* chosen; // id of the chosen <sounds>, or null
    };
    // The level carries over from one <sounds> to the next, starting at 0, and the first element
    // at level 0 is chosen. In the fifth case a sets 1, b's x is unreadable and leaves it at 1,
    // and c's 0px reads as 0, so c wins. In the second case b has no level and inherits 2, so
    // nothing is chosen.
    const Case cases[] = {
        {"<sounds id='a' level='1'/><sounds id='b' level='0'/>", "b"},
        {"<sounds id='a' level='2'/><sounds id='b'/>", nullptr},
        {"<sounds id='a'/>", "a"},
        {"<sounds id='a' level='x'/><sounds id='b' level='0'/>", "a"},
        {"<sounds id='a' level='1'/><sounds id='b' level='x'/><sounds id='c' level='0px'/>", "c"},
        {"<sounds id='a' level='3'/>", nullptr},
        {"<sound file='x.wav'/>", nullptr},
    };
    for (const Case& c : cases) {
        use(settings(c.body));
        const TiXmlElement* sounds = chooseSoundsElement();
        if (c.chosen == nullptr) {
            EXPECT_EQ(sounds, nullptr) << c.body;
        } else {
            ASSERT_NE(sounds, nullptr) << c.body;
            EXPECT_STREQ(sounds->Attribute("id"), c.chosen) << c.body;
        }
    }
}

TEST_F(SettingsTest, SoundRowsCarryTheirCopiesOver) {
    const std::string longName(64, 'n');
    const std::string fitting(63, 'f');
    // The <sound> outside <sounds> and the <note> are not rows, which leaves five. The names of 64
    // and 63 characters stand on either side of the longest that fits.
    use(settings("<sound file='format.wav'/><sounds>"
                 "<sound file='wood.wav'/>"
                 "<sound file='ball.wav' copies='3'/>"
                 "<note file='not a row'/>"
                 "<sound copies='abc'/>"
                 "<sound file='" +
                 longName + "' copies='-2'/><sound file='" + fitting + "'/></sounds>"));
    const TiXmlElement* sounds = chooseSoundsElement();
    ASSERT_NE(sounds, nullptr);
    EXPECT_EQ(countSoundRows(sounds), 5);

    struct Row {
        std::string file;
        int copies;
    };
    // An absent or unreadable copies value repeats the one before, starting from 0, so the 3 and
    // the -2 each show up twice. The file name is not carried over: a missing or too long one
    // gives an empty string, and the row still counts.
    const Row expected[] = {
        {"wood.wav", 0}, {"ball.wav", 3}, {"", 3}, {"", -2}, {fitting, -2},
    };
    SoundRowCursor cursor = firstSoundRow(sounds);
    SoundRow row;
    for (const Row& want : expected) {
        ASSERT_TRUE(nextSoundRow(&cursor, &row));
        EXPECT_EQ(std::string(row.file), want.file);
        EXPECT_EQ(row.copies, want.copies) << want.file;
    }
    EXPECT_FALSE(nextSoundRow(&cursor, &row));
    // Null counts as no rows, so the result of chooseSoundsElement can be passed on without a
    // check.
    EXPECT_EQ(countSoundRows(nullptr), 0);
}

TEST_F(SettingsTest, BackgroundLookup) {
    const std::string tooLong(256, 'p');
    struct Case {
        std::string body;
        BackgroundLookup result;
        std::string path;
    };
    // The path is set for each outcome, not just for found, so the result has to be checked before
    // it is used as a file name. A source of 255 characters fits; one of 256 is unusable and comes
    // back as its first 252 characters and three dots. Only the first <images> is searched, even
    // when it is empty.
    const Case cases[] = {
        {"", BackgroundLookup::noImages, ""},
        {"<images><image name='back' src='x.png'/></images>", BackgroundLookup::notNamed,
         noBackgroundText},
        {"<images><image src='a.png'/><image name='background' src='b.png'/>"
         "<image name='background' src='c.png'/></images>",
         BackgroundLookup::found, "b.png"},
        {"<images><image name='background'/></images>", BackgroundLookup::unusable, ""},
        {"<images/><images><image name='background' src='b.png'/></images>",
         BackgroundLookup::notNamed, noBackgroundText},
        {"<images><image name='background' src='" + std::string(255, 'p') + "'/></images>",
         BackgroundLookup::found, std::string(255, 'p')},
        {"<images><image name='background' src='" + tooLong + "'/></images>",
         BackgroundLookup::unusable, std::string(252, 'p') + "..."},
    };
    for (const Case& c : cases) {
        use(settings(c.body));
        char path[backgroundPathSize];
        EXPECT_EQ(findBackgroundPicture(path), c.result) << c.body;
        EXPECT_EQ(std::string(path), c.path) << c.body;
    }
}

TEST_F(SettingsTest, SpriteLookup) {
    // The nameless sprite comes first, so the search has to get past an element without a name.
    // The 260 and 259 character files lie on either side of the limit.
    use(settings("<sprites><sprite file='nameless.png'/><sprite name='ball' file='ball.png'/>"
                 "<sprite name='ball' file='second.png'/><sprite name='Stick' file='s.png'/>"
                 "<sprite name='spring'/><sprite name='spring' file='later.png'/>"
                 "<sprite name='woodcircle' file='" +
                 std::string(260, 'w') + "'/><sprite name='fits' file='" + std::string(259, 'f') +
                 "'/></sprites>"));
    struct Case {
        const char* name;
        bool found;
        std::string file;
    };
    // The first sprite with the name decides even if it is of no use: the first spring has no
    // file, and the later one is not tried. Where nothing is found the path is empty, also for a
    // file name that is too long, unlike the shortened text for backgrounds.
    const Case cases[] = {
        {"ball", true, "ball.png"},
        {"stick", false, ""},
        {"spring", false, ""},
        {"woodcircle", false, ""},
        {"fits", true, std::string(259, 'f')},
    };
    for (const Case& c : cases) {
        char path[spritePathSize];
        EXPECT_EQ(findSpriteFile(c.name, path), c.found) << c.name;
        EXPECT_EQ(std::string(path), c.file) << c.name;
    }
    // Without a <sprites> element the lookup fails as well.
    use(settings("<images/>"));
    char path[spritePathSize];
    EXPECT_FALSE(findSpriteFile("ball", path));
}

TEST(SettingsWithoutRoot, ReadersReadNothing) {
    settingsRoot = nullptr;
    // Any value but 0 would do: it shows that the reader left the width alone instead of clearing
    // it.
    windowWidth = 7;
    readWindowSettings();
    EXPECT_EQ(windowWidth, 7);
    int channels = 1, bits = 8, rate = 22050;
    readSoundFormatSettings(&channels, &bits, &rate);
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(chooseSoundsElement(), nullptr);
    char background[backgroundPathSize];
    // A missing root is reported the same way as settings without <images>.
    EXPECT_EQ(findBackgroundPicture(background), BackgroundLookup::noImages);
    char sprite[spritePathSize];
    EXPECT_FALSE(findSpriteFile("ball", sprite));
}

} // namespace
