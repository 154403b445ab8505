/*
 * Loads the sound rows named in the settings into device buffers, several copies to a row, and
 * starts, stops and frees them. Order matters: a bank is created with its device, then takes the
 * format, then the rows, because each row's buffer is made in the format the bank holds at that
 * moment. A row without samples stays silent but keeps its number. The inner functions take the
 * bank as a parameter, so they serve both the shared soundBank and a record still being built away
 * from it.
 */
#include "sound/sound_bank.h"

#include "base/full_path.h"
#include "base/shell_values.h"
#include "platform/sound.h"
#include "settings/settings.h"
#include "sound/wav_reader.h"

#include <cstdio>
#include <cstring>
#include <string>

// Starts as null like any global, and the functions that work on it test for that, so a sound
// request before the bank is handed over does nothing.
SoundBank* soundBank;

namespace {

// Both the allocation of a row's array and the loop that fills it go through this clamp, so they
// agree on its length: 0 gives 1, 300 gives 256. Changing one use alone would let the loop index
// past the array.
int usableCopies(int copies) {
    if (copies < 1) {
        return 1;
    }
    return copies > maxCopiesPerRow ? maxCopiesPerRow : copies;
}

// Every buffer gets the settings' format; a WAV file's own format block is
// never looked at, so its data must already be in this format to sound right.
PcmFormat bankFormat(const SoundBank& bank) {
    // Wide arithmetic: the settings give any int, and the record keeps only
    // the low bits of each field.
    const long long blockAlign =
        static_cast<long long>(bank.channels) * static_cast<long long>(bank.bitsPerSample) / 8;
    // For 2 channels of 16 bits at 44100 Hz, blockAlign is 2 * 16 / 8 = 4 and the byte rate 44100
    // * 4 = 176400.
    PcmFormat format;
    format.formatTag = pcmFormatTag;
    format.channels = static_cast<std::uint16_t>(bank.channels);
    format.samplesPerSecond = static_cast<std::uint32_t>(bank.sampleRate);
    format.blockAlign = static_cast<std::uint16_t>(blockAlign);
    format.averageBytesPerSecond = static_cast<std::uint32_t>(
        static_cast<std::uint64_t>(format.samplesPerSecond) * format.blockAlign);
    format.bitsPerSample = static_cast<std::uint16_t>(bank.bitsPerSample);
    return format;
}

// Null both for a row without an array and for one whose buffer the device did not create, so this
// is the test for whether a row can sound. The row must be a valid index and the arrays must
// exist.
SoundBuffer* firstCopy(const SoundBank& bank, int row) {
    return bank.buffers[row] ? bank.buffers[row][0] : nullptr;
}

// A missing copy, or one whose status cannot be read, counts as busy, so playSound passes over it
// and tries the next.
bool copyIsFree(SoundBuffer* copy) {
    std::uint32_t status = 0;
    if (!copy || soundBufferStatus(copy, &status) != SoundResult::ok) {
        return false;
    }
    return (status & soundStatusPlaying) == 0;
}

// The row stays silent, as any fault of sound leaves the program; the user
// still learns which row and file to mend, whatever the reason.
void reportSilentRow(int r, const SoundRow& row, const std::string& why) {
    if (!row.file[0]) {
        std::fprintf(stderr,
                     "Sound row %d: no file attribute, or a name longer than %d characters\n", r,
                     soundFileNameSize - 1);
    } else {
        std::fprintf(stderr, "Sound row %d, \"%s\": %s\n", r, row.file, why.c_str());
    }
}

// The file is read only when the row could sound at all: a voice is left for
// it, and its samples fit in what the bank may still hold.
int readRowSamples(SoundBank* bank, int r, const SoundRow& row, std::uint8_t** bytes) {
    // A row without a file name skips the voice check and fails in the read instead;
    // reportSilentRow then names the missing attribute as the reason.
    if (row.file[0] && !soundVoiceLeft(bank->device)) {
        reportSilentRow(r, row,
                        "not read: the sound device has no voice left (the rows before it took "
                        "them all; fewer copies leave some)");
        return 0;
    }
    // Cannot wrap below zero, since a row larger than the room is refused. With 60 MiB loaded, 4
    // MiB are left, and a data chunk of 5 MiB is turned down before it is read.
    const std::uint64_t room = maxBankSampleBytes - bank->sampleBytes;
    const int count = readWavFile(row.file, bytes, room);
    if (count == 0) {
        // wavFileProblem describes the latest read, so it has to be asked before the next row is
        // read.
        reportSilentRow(r, row, pathProblem(row.file, wavFileProblem()));
    }
    return count;
}

// Settings that leave the whole demo silent, or not playing as recorded,
// each say so once, with the file and what was read.
void reportSoundSettings(const std::string& what) {
    std::fprintf(stderr, "Sounds: %s\n", pathProblem(settingsFileName, what).c_str());
}

// Gives the row its array of copies and creates copy 0, still without samples. On a bank that is
// not ready or a count below 1 the row's entry stays null, which the later steps and the players
// take as a silent row.
bool createRowBuffer(SoundBank* bank, int row, int copies, int count) {
    if (!bank || !bank->ready || count < 1) {
        return false;
    }
    const PcmFormat format = bankFormat(*bank);
    SoundBufferDescription description;
    description.flags = soundBufferStatic;
    description.bufferBytes = static_cast<std::uint32_t>(count);
    // The description only points at the format, so the local must outlive the create call below.
    description.format = &format;
    // The trailing parentheses set every entry to null; later code tells an unfilled copy by that.
    bank->buffers[row] = new SoundBuffer*[usableCopies(copies)]();
    return createStaticSoundBuffer(bank->device, description, &bank->buffers[row][0]) ==
           SoundResult::ok;
}

// Copies the samples into copy 0 through a lock, which may hand out the range in two pieces.
bool fillRowBuffer(SoundBank* bank, int row, int count, const std::uint8_t* bytes) {
    if (!bank || !bank->ready || count < 1 || !firstCopy(*bank, row)) {
        return false;
    }
    SoundBuffer* buffer = bank->buffers[row][0];
    const auto bytesToLock = static_cast<std::uint32_t>(count);
    void* region1 = nullptr;
    void* region2 = nullptr;
    std::uint32_t length1 = 0;
    std::uint32_t length2 = 0;
    SoundResult locked =
        lockSoundBuffer(buffer, 0, bytesToLock, &region1, &length1, &region2, &length2);
    // A lost buffer is restored and locked once more; a second failure gives up.
    if (locked == SoundResult::bufferLost) {
        restoreSoundBuffer(buffer);
        locked = lockSoundBuffer(buffer, 0, bytesToLock, &region1, &length1, &region2, &length2);
    }
    if (locked != SoundResult::ok) {
        return false;
    }
    std::memcpy(region1, bytes, length1);
    if (region2) {
        // The second piece continues where the first ended: if 1000 bytes come as 600 and 400, it
        // starts at bytes + 600.
        std::memcpy(region2, bytes + length1, length2);
    }
    return unlockSoundBuffer(buffer, region1, length1, region2, length2) == SoundResult::ok;
}

bool duplicateRowCopies(SoundBank* bank, int row, int copies) {
    if (!bank || !bank->ready) {
        return false;
    }
    copies = usableCopies(copies);
    // Set even when the row has no buffer, so a count above 0 does not prove that a copy exists.
    // Readers must test the row's array and each entry as well.
    bank->copyCounts[row] = copies;
    SoundBuffer* original = firstCopy(*bank, row);
    if (!original) {
        return false;
    }
    // Once the device refuses a voice the rest stay empty: the row simply has
    // fewer copies.
    for (int i = 1; i < copies; ++i) {
        // With 4 copies and a refusal at i = 2, copies 0 and 1 can sound, entries 2 and 3 are
        // null, and the count stays 4.
        if (duplicateSoundBuffer(bank->device, original, &bank->buffers[row][i]) !=
            SoundResult::ok) {
            return false;
        }
    }
    return true;
}

// Loads one row under the next free number. A row that fails still uses up its number, so the rows
// after it keep the positions they have in the settings.
void loadRow(SoundBank* bank, const SoundRow& row) {
    const int r = bank->soundCount;
    // Must start as null, because readWavFile frees whatever the pointer holds before it reads.
    std::uint8_t* bytes = nullptr;
    const int count = readRowSamples(bank, r, row, &bytes);
    // The three steps ignore each other's results: each finds nothing to
    // work on when an earlier one failed.
    createRowBuffer(bank, r, row.copies, count);
    fillRowBuffer(bank, r, count, bytes);
    duplicateRowCopies(bank, r, row.copies);
    delete[] bytes;
    // Only the case of samples read but no buffer made is reported here; a count of 0 was already
    // reported by readRowSamples. A refused row adds nothing to sampleBytes, leaving its room to
    // later rows.
    if (count > 0 && !firstCopy(*bank, r)) {
        reportSilentRow(r, row,
                        "the sound device cannot play " + std::to_string(count) +
                            " bytes in the format <sound> names (cps, bps, rate)");
    } else {
        bank->sampleBytes += static_cast<std::uint64_t>(count);
    }
    bank->playedThisFrame[r] = 0;
    bank->soundCount = r + 1;
}

// Frees just the three outer arrays; the device buffers and each row's own array have to be gone
// before. The pointers are cleared so that a second call, as when deleteSoundBank follows
// releaseBankSounds, deletes null and does nothing.
void freeArrays(SoundBank* bank) {
    delete[] bank->buffers;
    delete[] bank->copyCounts;
    delete[] bank->playedThisFrame;
    bank->buffers = nullptr;
    bank->copyCounts = nullptr;
    bank->playedThisFrame = nullptr;
}

} // namespace

// Returns a record even when the device cannot be opened; callers tell the cases apart by ready.
SoundBank* createSoundBank() {
    SoundBank* bank = new SoundBank;
    bank->ready = openSoundDevice(&bank->device) == SoundResult::ok;
    if (bank->ready) {
        bank->ready = setSoundCooperativeLevel(bank->device, mainWindow, soundLevelPriority) ==
                      SoundResult::ok;
        if (!bank->ready) {
            // Nothing releases the device of a bank that is not ready.
            closeSoundDevice(bank->device);
            bank->device = nullptr;
        }
    }
    return bank;
}

namespace {

void readFormatInto(SoundBank* bank) {
    if (bank &&
        !readSoundFormatSettings(&bank->channels, &bank->bitsPerSample, &bank->sampleRate)) {
        char what[160];
        // The fields are printed after the attempted read, so the message shows the values the
        // rows will be played with.
        std::snprintf(what, sizeof what,
                      "no <sound> format element under <settings>; every sound is played as %d "
                      "channel of %d bits at %d Hz",
                      bank->channels, bank->bitsPerSample, bank->sampleRate);
        reportSoundSettings(what);
    }
}

void loadSoundsInto(SoundBank* bank) {
    if (!bank) {
        return;
    }
    // Stays 0, with the arrays null, when no sounds element is chosen; soundCount is then 0 too,
    // so no loop reaches the arrays.
    bank->declaredCount = 0;
    const TiXmlElement* sounds = chooseSoundsElement();
    if (!sounds) {
        const std::string levels = describeSoundsLevels();
        reportSoundSettings(levels.empty() ? "no <sounds> element; the demo is silent"
                                           : "no <sounds> set has level 0 (read: " + levels +
                                                 "); the demo is silent");
        return;
    }

    const int declared = countSoundRows(sounds);
    bank->declaredCount = declared;
    // All three arrays start zeroed: no copies, counts of 0, open gates. They are made even for a
    // bank that is not ready.
    bank->buffers = new SoundBuffer**[declared]();
    bank->copyCounts = new int[declared]();
    bank->playedThisFrame = new int[declared]();
    SoundRowCursor cursor = firstSoundRow(sounds);
    SoundRow row;
    while (nextSoundRow(&cursor, &row)) {
        // The second test keeps loadRow inside the arrays, whose length was counted before this
        // walk.
        if (bank->ready && bank->soundCount < bank->declaredCount) {
            loadRow(bank, row);
        }
    }
}

} // namespace

void readSoundFormat() {
    readFormatInto(soundBank);
}

void loadSounds() {
    loadSoundsInto(soundBank);
}

// Works on its own record and leaves soundBank alone, so the shared bank can stay in use
// meanwhile.
SoundBank* createLoadedSoundBank() {
    SoundBank* bank = createSoundBank();
    readFormatInto(bank);
    loadSoundsInto(bank);
    return bank;
}

// The row is not checked in this and the next two functions: it must lie from 0 to declaredCount -
// 1, with the arrays already made.
bool createSoundBuffer(int row, int copies, int count) {
    return createRowBuffer(soundBank, row, copies, count);
}

bool fillSoundBuffer(int row, int count, const std::uint8_t* bytes) {
    return fillRowBuffer(soundBank, row, count, bytes);
}

bool duplicateCopies(int row, int copies) {
    return duplicateRowCopies(soundBank, row, copies);
}

void playSound(int row) {
    SoundBank* bank = soundBank;
    if (!bank || !bank->ready || row < 0 || row >= bank->soundCount || bank->playedThisFrame[row]) {
        return;
    }
    SoundBuffer** copies = bank->buffers[row];
    if (!copies) {
        return;
    }
    // Copies are tried from 0 upwards: with 0 and 1 still sounding, a third hit starts copy 2.
    for (int i = 0; i < bank->copyCounts[row]; ++i) {
        if (copyIsFree(copies[i])) {
            playSoundBufferOnce(copies[i]);
            bank->playedThisFrame[row] = 1;
            return;
        }
    }
    // Every copy is busy: the gate stays open, so a later hit in this frame
    // looks again.
}

// Without this call at each frame start, a row could sound once and then stay shut.
void clearSoundGates() {
    SoundBank* bank = soundBank;
    if (!bank) {
        return;
    }
    for (int row = 0; row < bank->soundCount; ++row) {
        bank->playedThisFrame[row] = 0;
    }
}

namespace {

void stopBankSounds(SoundBank* bank) {
    if (!bank || !bank->ready) {
        return;
    }
    for (int row = 0; row < bank->soundCount; ++row) {
        SoundBuffer** copies = bank->buffers[row];
        for (int i = 0; copies && i < bank->copyCounts[row]; ++i) {
            if (copies[i]) {
                stopSoundBuffer(copies[i]);
                setSoundBufferPosition(copies[i], 0);
            }
        }
    }
}

// Works from the inside out: stop, release each copy, free the row's array, then the outer arrays.
// soundCount drops to 0 at the end, so playSound and the loops over rows no longer touch the freed
// arrays. The device stays open.
void releaseBankSounds(SoundBank* bank) {
    if (!bank || !bank->ready) {
        return;
    }
    stopBankSounds(bank);
    for (int row = 0; row < bank->soundCount; ++row) {
        SoundBuffer** copies = bank->buffers[row];
        for (int i = 0; copies && i < bank->copyCounts[row]; ++i) {
            if (copies[i]) {
                releaseSoundBuffer(copies[i]);
                copies[i] = nullptr;
            }
        }
        delete[] copies;
        bank->buffers[row] = nullptr;
    }
    freeArrays(bank);
    bank->soundCount = 0;
}

} // namespace

void stopAllSounds() {
    stopBankSounds(soundBank);
}

void releaseSounds() {
    releaseBankSounds(soundBank);
}

bool soundBankReady(const SoundBank* bank) {
    return bank && bank->ready;
}

void releaseSoundDevice(SoundBank* bank) {
    if (bank && bank->device) {
        closeSoundDevice(bank->device);
        // Cleared so that a repeated call does not close the device twice.
        bank->device = nullptr;
    }
}

void deleteSoundBank(SoundBank* bank) {
    if (bank) {
        // A bank that never got ready still has its (empty) arrays.
        freeArrays(bank);
        delete bank;
    }
}

void releaseWholeSoundBank(SoundBank* bank) {
    // A bank that is not ready had its device closed in createSoundBank if it was opened, so only
    // the record is left to free.
    if (soundBankReady(bank)) {
        releaseBankSounds(bank);
        releaseSoundDevice(bank);
    }
    deleteSoundBank(bank);
}
