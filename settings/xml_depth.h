// How deep TinyXML would nest elements while parsing a text, found without
// parsing it. TinyXML parses nested elements by recursion, and frees them by
// recursion too, so a document nested deep enough overflows the stack before
// any reader could look at it. The settings loader measures the file first and
// refuses a document that is too deep, as it refuses one that does not parse.
#pragma once

#include <climits>
#include <cstdio>

// A settings file needs three levels; this leaves room for any sensible
// layout and stays far below what the stack holds.
constexpr int maxSettingsNesting = 256;

// Returned by xmlNestingDepth for a text TinyXML would read past its end: a
// broken UTF-8 sequence just before the terminator.
constexpr int xmlUnsafeDepth = INT_MAX;

// The deepest element TinyXML reaches while parsing text, counted in levels
// below the document (1 for a lone root element), as
// TiXmlDocument::Parse reads text up to its terminator: never less than what it
// really reaches. Where TinyXML would stop with an error, so does the count.
int xmlNestingDepth(const char* text);

// Whether fileName may be given to TiXmlDocument::LoadFile: true when its
// nesting, measured on the text LoadFile makes of it, is within limit, and
// also when it cannot be read (LoadFile then fails by itself).
bool xmlFileNestingWithin(const char* fileName, int limit = maxSettingsNesting);
// The same for an open file, read from its start; it is left at its start
// for LoadFile.
bool xmlStreamNestingWithin(std::FILE* file, int limit = maxSettingsNesting);
