// How deep TinyXML would nest elements while parsing a text, found without
// parsing it. TinyXML parses nested elements by recursion, and frees them by
// recursion too, so a document nested deep enough overflows the stack before
// any reader could look at it. The settings loader measures the file first and
// refuses a document that is too deep, as it refuses one that does not parse.
#pragma once

#include <climits>
#include <cstdio>
#include <string>

// A settings file needs three levels; this leaves room for any sensible
// layout and stays far below what the stack holds.
constexpr int maxSettingsNesting = 256;

// TinyXML looks through an element's attributes for each one it adds, so an
// element of many attributes takes a time that grows with their square
// (200,000 take minutes). A settings element needs at most three.
constexpr int maxSettingsAttributes = 256;

// Returned by xmlNestingDepth for a text TinyXML would read past its end: a
// broken UTF-8 sequence just before the terminator.
constexpr int xmlUnsafeDepth = INT_MAX;

// The deepest element TinyXML reaches while parsing text, counted in levels
// below the document (1 for a lone root element), as
// TiXmlDocument::Parse reads text up to its terminator: never less than what it
// really reaches. Where TinyXML would stop with an error, so does the count.
int xmlNestingDepth(const char* text);

// What the scan found in a text: how deep TinyXML would nest it, and the most
// attributes it would give one element.
struct XmlShape {
    int depth = 0; // as xmlNestingDepth
    int mostAttributes = 0;
};
XmlShape measureXml(const char* text);
// The same for an open file, on the text LoadFile makes of it, read from its
// start; it is left at its start for LoadFile.
XmlShape measureXmlStream(std::FILE* file);

// The text TiXmlDocument::LoadFile makes of a file's bytes before it parses
// them: ended at the first NUL, CR LF and lone CR turned into LF.
std::string loadFileText(const char* bytes, std::size_t size);

// Whether fileName may be given to TiXmlDocument::LoadFile: true when its
// nesting, measured on the text LoadFile makes of it, is within limit, and
// also when it cannot be read (LoadFile then fails by itself).
bool xmlFileNestingWithin(const char* fileName, int limit = maxSettingsNesting);
// The same for an open file, read from its start; it is left at its start
// for LoadFile.
bool xmlStreamNestingWithin(std::FILE* file, int limit = maxSettingsNesting);
