// Small RIFF files built byte by byte, and a scratch folder to put them in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

std::string le16(unsigned value);
std::string le32(std::uint32_t value);
// id, size, data and the pad byte of an odd size.
std::string chunk(const char* id, const std::string& data);
// A chunk with a size field that says something other than its data's length.
std::string chunkClaiming(const char* id, std::uint32_t size, const std::string& data);
std::string riffForm(const char* formType, const std::string& chunks);
// The data of a 16-byte format chunk.
std::string formatData(unsigned tag, unsigned channels, unsigned rate, unsigned bits);
std::string pcmWave(unsigned channels, unsigned rate, unsigned bits, const std::string& samples);

// A fresh folder under the system's temporary folder, made the working
// directory, so that tests can name their files briefly.
std::string enterScratchFolder();
void leaveScratchFolder(const std::string& folder); // and remove it
void writeFile(const std::string& path, const std::string& bytes);
std::vector<std::uint8_t> bytesOf(const std::string& text);
