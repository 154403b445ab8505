// The scan follows TinyXML's own reading of a text position by position, so
// that it nests exactly where TinyXML nests: its white space (with the UTF-8
// marks it skips), its entities (a numeric one may run far ahead to its ';'),
// its UTF-8 sequences (a lead byte takes its following bytes whatever they
// are), quoted and unquoted attribute values, comments, CDATA, declarations
// and unknown tags. It keeps no names and builds nothing. Where TinyXML would
// stop with an error the scan stops too; what it counted up to there is what
// TinyXML built.

#include "settings/xml_depth.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

struct Scan {
    const unsigned char* text;
    std::size_t at = 0;
    bool utf8 = false; // TinyXML's UTF-8 mode: from a byte order mark or the declaration
    bool encodingSet = false;
    bool stopped = false; // TinyXML would have ended with an error here
    bool unsafe = false;  // TinyXML would read past the terminator
    int depth = 0;
    int deepest = 0;
    int mostAttributes = 0;
};

unsigned char peek(const Scan& scan, std::size_t ahead = 0) {
    // Never look past the terminator: every caller checks the bytes in order.
    for (std::size_t i = 0; i < ahead; ++i) {
        if (scan.text[scan.at + i] == 0) {
            return 0;
        }
    }
    return scan.text[scan.at + ahead];
}

bool startsWith(const Scan& scan, const char* tag, bool ignoreCase = false) {
    for (std::size_t i = 0; tag[i] != 0; ++i) {
        unsigned char c = scan.text[scan.at + i];
        if (c == 0) {
            return false;
        }
        unsigned char t = static_cast<unsigned char>(tag[i]);
        if (ignoreCase ? std::tolower(c) != std::tolower(t) : c != t) {
            return false;
        }
    }
    return true;
}

bool isSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Bytes above 126 count as letters, as TinyXML counts them.
bool isNameStart(unsigned char c) {
    return c >= 127 || std::isalpha(c) || c == '_';
}

bool isNameByte(unsigned char c) {
    return c >= 127 || std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == ':';
}

int utf8Length(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 1;
}

void skipSpace(Scan& scan) {
    for (;;) {
        if (scan.utf8 && peek(scan) == 0xEF &&
            ((peek(scan, 1) == 0xBB && peek(scan, 2) == 0xBF) ||
             (peek(scan, 1) == 0xBF && (peek(scan, 2) == 0xBE || peek(scan, 2) == 0xBF)))) {
            scan.at += 3;
        } else if (isSpace(peek(scan))) {
            ++scan.at;
        } else {
            return;
        }
    }
}

// A numeric entity ends at the next ';' of the text, however far, when the
// bytes just before it are digits back to the 'x' or '#'.
void readEntity(Scan& scan) {
    const char* here = reinterpret_cast<const char*>(scan.text + scan.at);
    if (peek(scan, 1) == '#' && peek(scan, 2) != 0) {
        bool hex = peek(scan, 2) == 'x';
        if (hex && peek(scan, 3) == 0) {
            scan.stopped = true;
            return;
        }
        const char* end = std::strchr(here + (hex ? 3 : 2), ';');
        if (end == nullptr) {
            scan.stopped = true;
            return;
        }
        for (const char* q = end - 1; *q != (hex ? 'x' : '#'); --q) {
            if (!(hex ? std::isxdigit(static_cast<unsigned char>(*q))
                      : std::isdigit(static_cast<unsigned char>(*q)))) {
                scan.stopped = true;
                return;
            }
        }
        scan.at = static_cast<std::size_t>(end - reinterpret_cast<const char*>(scan.text)) + 1;
        return;
    }
    for (const char* named : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"}) {
        if (startsWith(scan, named)) {
            scan.at += std::strlen(named);
            return;
        }
    }
    ++scan.at;
}

// One character of text or of a quoted value.
void readCharacter(Scan& scan) {
    int length = scan.utf8 ? utf8Length(peek(scan)) : 1;
    if (length == 1) {
        if (peek(scan) == '&') {
            readEntity(scan);
        } else {
            ++scan.at;
        }
        return;
    }
    for (int i = 1; i < length; ++i) {
        if (scan.text[scan.at + i] == 0) {
            scan.unsafe = true;
            scan.stopped = true;
            return;
        }
    }
    scan.at += length;
}

// Characters up to endTag, then past it. Stops at the terminator.
void readTextUntil(Scan& scan, const char* endTag) {
    while (!scan.stopped && peek(scan) != 0 && !startsWith(scan, endTag)) {
        readCharacter(scan);
    }
    if (scan.stopped || peek(scan) == 0) {
        scan.stopped = true;
        return;
    }
    scan.at += std::strlen(endTag);
}

// Bytes up to and past endTag, entities and sequences not decoded.
void skipRawUntil(Scan& scan, const char* endTag) {
    while (peek(scan) != 0 && !startsWith(scan, endTag)) {
        ++scan.at;
    }
    if (peek(scan) == 0) {
        scan.stopped = true;
        return;
    }
    scan.at += std::strlen(endTag);
}

bool readName(Scan& scan) {
    if (!isNameStart(peek(scan))) {
        return false;
    }
    while (isNameByte(peek(scan))) {
        ++scan.at;
    }
    return true;
}

// The bytes of an attribute's value as they stand in the text.
struct ValueSpan {
    std::size_t start = 0;
    std::size_t end = 0;
};

// name = "value", name = 'value' or name = value.
void readAttribute(Scan& scan, ValueSpan* value) {
    skipSpace(scan);
    if (!readName(scan)) {
        scan.stopped = true;
        return;
    }
    skipSpace(scan);
    if (peek(scan) != '=') {
        scan.stopped = true;
        return;
    }
    ++scan.at;
    skipSpace(scan);
    unsigned char quote = peek(scan);
    if (quote == 0) {
        scan.stopped = true;
        return;
    }
    if (quote == '"' || quote == '\'') {
        ++scan.at;
        value->start = scan.at;
        readTextUntil(scan, quote == '"' ? "\"" : "'");
        value->end = scan.at - 1;
        return;
    }
    value->start = scan.at;
    for (unsigned char c = peek(scan); c != 0 && !isSpace(c) && c != '/' && c != '>';
         c = peek(scan)) {
        if (c == '"' || c == '\'') {
            scan.stopped = true;
            return;
        }
        ++scan.at;
    }
    value->end = scan.at;
}

// TinyXML reads UTF-8 when the declaration names no encoding, an empty one,
// or one beginning with UTF-8 or UTF8 in any case. A value written with
// entities is not decoded here: such a file is refused as unsafe.
void chooseEncoding(Scan& scan, bool named, const ValueSpan& value) {
    scan.encodingSet = true;
    const char* text = reinterpret_cast<const char*>(scan.text) + value.start;
    std::size_t length = value.end - value.start;
    if (!named || length == 0) {
        scan.utf8 = true;
        return;
    }
    if (std::memchr(text, '&', length) != nullptr) {
        scan.unsafe = true;
        scan.stopped = true;
        return;
    }
    scan.utf8 = (length >= 5 && strncasecmp(text, "UTF-8", 5) == 0) ||
                (length >= 4 && strncasecmp(text, "UTF8", 4) == 0);
}

// <?xml ... >. Only attributes named version, encoding or standalone (or
// names beginning so) are read as attributes, with their quotes; anything else
// is passed over up to white space or '>'. At the top level, the first
// declaration fixes the text's encoding.
void readDeclaration(Scan& scan, bool topLevel) {
    scan.at += 5;
    ValueSpan encoding;
    bool named = false;
    while (!scan.stopped && peek(scan) != 0) {
        if (peek(scan) == '>') {
            ++scan.at;
            if (topLevel && !scan.encodingSet) {
                chooseEncoding(scan, named, encoding);
            }
            return;
        }
        skipSpace(scan);
        if (startsWith(scan, "version", true) || startsWith(scan, "standalone", true)) {
            ValueSpan ignored;
            readAttribute(scan, &ignored);
        } else if (startsWith(scan, "encoding", true)) {
            readAttribute(scan, &encoding);
            named = true;
        } else {
            while (peek(scan) != 0 && peek(scan) != '>' && !isSpace(peek(scan))) {
                ++scan.at;
            }
        }
    }
    scan.stopped = true;
}

// The start tag of an element, up to its '>' or "/>"; returns whether the
// element has content, that is whether the scan is now one level deeper.
bool readStartTag(Scan& scan) {
    ++scan.at; // '<'
    skipSpace(scan);
    if (!readName(scan)) {
        scan.stopped = true;
        return false;
    }
    int attributes = 0;
    while (!scan.stopped) {
        skipSpace(scan);
        unsigned char c = peek(scan);
        if (c == 0) {
            scan.stopped = true;
        } else if (c == '/') {
            if (peek(scan, 1) != '>') {
                scan.stopped = true;
                return false;
            }
            scan.at += 2;
            return false;
        } else if (c == '>') {
            ++scan.at;
            return true;
        } else {
            ValueSpan ignored;
            readAttribute(scan, &ignored);
            if (++attributes > scan.mostAttributes) {
                scan.mostAttributes = attributes;
            }
        }
    }
    return false;
}

// "</name", white space, '>'. The name is not compared with the open element's:
// a wrong one ends TinyXML's parse, and counting on does no harm.
void readEndTag(Scan& scan) {
    scan.at += 2;
    if (!readName(scan)) {
        scan.stopped = true;
        return;
    }
    skipSpace(scan);
    if (peek(scan) != '>') {
        scan.stopped = true;
        return;
    }
    ++scan.at;
}

// One node starting at '<', as TinyXML tells them apart.
void readMarkup(Scan& scan, bool topLevel) {
    if (startsWith(scan, "<?xml", true)) {
        readDeclaration(scan, topLevel);
    } else if (startsWith(scan, "<!--")) {
        scan.at += 4;
        skipRawUntil(scan, "-->");
    } else if (startsWith(scan, "<![CDATA[")) {
        scan.at += 9;
        skipRawUntil(scan, "]]>");
    } else if (peek(scan, 1) != '!' && isNameStart(peek(scan, 1))) {
        // The element stands one level down even when it is empty or broken.
        if (scan.depth + 1 > scan.deepest) {
            scan.deepest = scan.depth + 1;
        }
        if (readStartTag(scan)) {
            ++scan.depth;
        }
    } else {
        // Unknown: a DOCTYPE, a processing instruction, a stray "</" at the top.
        ++scan.at;
        while (peek(scan) != 0 && peek(scan) != '>') {
            ++scan.at;
        }
        if (peek(scan) == '>') {
            ++scan.at;
        }
    }
}

void scanText(Scan& scan) {
    if (peek(scan) == 0xEF && peek(scan, 1) == 0xBB && peek(scan, 2) == 0xBF) {
        scan.utf8 = true;
        scan.encodingSet = true;
    }
    skipSpace(scan);
    while (!scan.stopped && peek(scan) != 0) {
        if (scan.depth == 0) {
            // The document holds nothing but markup: text at the top ends it.
            if (peek(scan) != '<') {
                return;
            }
            readMarkup(scan, true);
        } else if (peek(scan) != '<') {
            // Text inside an element runs to the next '<' it does not swallow.
            while (!scan.stopped && peek(scan) != 0 && peek(scan) != '<') {
                readCharacter(scan);
            }
            if (peek(scan) == 0) {
                scan.stopped = true;
            }
        } else if (peek(scan, 1) == '/') {
            readEndTag(scan);
            --scan.depth;
        } else {
            readMarkup(scan, false);
        }
        skipSpace(scan);
    }
}

} // namespace

XmlShape measureXml(const char* text) {
    Scan scan;
    scan.text = reinterpret_cast<const unsigned char*>(text);
    scanText(scan);
    XmlShape shape;
    shape.depth = scan.unsafe ? xmlUnsafeDepth : scan.deepest;
    shape.mostAttributes = scan.mostAttributes;
    return shape;
}

int xmlNestingDepth(const char* text) {
    return measureXml(text).depth;
}

bool xmlFileNestingWithin(const char* fileName, int limit) {
    std::FILE* file = std::fopen(fileName, "rb");
    if (file == nullptr) {
        return true;
    }
    const bool within = xmlStreamNestingWithin(file, limit);
    std::fclose(file);
    return within;
}

bool xmlStreamNestingWithin(std::FILE* file, int limit) {
    return measureXmlStream(file).depth <= limit;
}

std::string loadFileText(const char* bytes, std::size_t size) {
    std::string text;
    text.reserve(size);
    for (std::size_t in = 0; in < size && bytes[in] != 0; ++in) {
        if (bytes[in] == '\r') {
            text.push_back('\n');
            if (in + 1 < size && bytes[in + 1] == '\n') {
                ++in;
            }
        } else {
            text.push_back(bytes[in]);
        }
    }
    return text;
}

XmlShape measureXmlStream(std::FILE* file) {
    std::vector<char> bytes;
    char chunk[65536];
    std::size_t got;
    std::rewind(file);
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    std::rewind(file);
    // A UTF-8 sequence counts its bytes after LoadFile's changes.
    return measureXml(loadFileText(bytes.data(), bytes.size()).c_str());
}
