// Reading "gamesettings.xml": the <settings> root and one reader per section.
// Every reader follows the same lookup rules: the first section element of a
// name wins, rows are visited in document order, names are case-sensitive,
// integers are read the way "%d" reads them, texts go into fixed buffers.
#pragma once

#include "base/shell_values.h" // settingsRoot, and the window values the readers fill

#include <string>

class TiXmlDocument;
class TiXmlElement;

constexpr const char* settingsFileName = "gamesettings.xml";
// No real settings file comes near this; a larger one is not read at all.
constexpr unsigned long long maxSettingsFileBytes = 16ull << 20;

// Loads the document (only from a regular file of at most
// maxSettingsFileBytes) and finds its top-level <settings>. On failure it returns
// the fatal message to show, already formatted, and leaves settingsRoot null.
// Returns null on success.
const char* loadSettings(TiXmlDocument& document);

// After loadSettings or checkWindowSize failed: the settings file's full path
// and what is wrong with it (for a file that does not parse, TinyXML's row,
// column and description), as one line for stderr.
const char* settingsProblem();

// Reads an integer as "%d" does; leaves target unchanged when the text does not
// start with a number. Returns whether it read one.
bool readInteger(const char* text, int* target);

// Copies text into a buffer of bufferSize bytes (terminator included).
// Returns false, leaving the buffer empty, when it does not fit.
bool copyText(char* buffer, int bufferSize, const char* text);

// Copies as much of text as fits in bufferSize bytes (terminator included),
// cutting on a UTF-8 character boundary. For texts that are only shown.
void copyTextCut(char* buffer, int bufferSize, const char* text);

// Window title, width and height into windowTitle, windowWidth, windowHeight.
// A title longer than its buffer is cut on a UTF-8 character boundary.
void readWindowSettings();

// The largest client side the window and graphics layers can make on every
// machine we run on.
constexpr int maxWindowSide = 8192;

// The program's own check of the configured client size. Returns null when it
// is usable, or the fatal message to show.
const char* checkWindowSize();

// The sound format of the first <sound> directly under <settings>; each value
// is written only when its attribute is present. Returns whether that <sound>
// exists.
bool readSoundFormatSettings(int* channels, int* bitsPerSample, int* sampleRate);

// The <sounds> element chosen by the running level rule, or null.
const TiXmlElement* chooseSoundsElement();
// For a message when none is chosen: each <sounds> element's level as
// written, in document order ("level=\"1\", no level"); empty without any.
std::string describeSoundsLevels();

constexpr int soundFileNameSize = 64;

// Walks the <sound> rows of a chosen <sounds> element in document order,
// carrying the copies count from row to row (it starts at 0).
struct SoundRowCursor {
    const TiXmlElement* next = nullptr;
    int copies = 0;
};
struct SoundRow {
    char file[soundFileNameSize]; // empty when absent or too long for the buffer
    int copies;                   // the running count; may be below 1, which counts as 1
};
int countSoundRows(const TiXmlElement* sounds);
SoundRowCursor firstSoundRow(const TiXmlElement* sounds);
bool nextSoundRow(SoundRowCursor* cursor, SoundRow* row);

constexpr int backgroundPathSize = 256;
constexpr const char* noBackgroundText = "No background file specified in gamesettings.xml";

enum class BackgroundLookup {
    noImages, // no <images>: no background picture, no error
    found,    // path holds the src of the first <image name="background">
    notNamed, // <images> without such an <image>: path holds noBackgroundText
    // That <image> has no src (path is "") or a src longer than the buffer
    // (path is a shortened copy ending in "...", for the message only). Either
    // way nothing may be loaded.
    unusable,
};
BackgroundLookup findBackgroundPicture(char (&path)[backgroundPathSize]);

constexpr int spritePathSize = 260;

// The file of the first <sprite> whose name is the wanted one. False when there
// is no <sprites>, no such row, no file, or a file too long for the buffer.
bool findSpriteFile(const char* name, char (&path)[spritePathSize]);
