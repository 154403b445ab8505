// The nesting scan that guards TinyXML's recursion: what an over-deep file does
// to TinyXML, that the scan counts what TinyXML builds, and that the loader
// check refuses deep files and takes long flat ones.

#include "settings/xml_depth.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <tinyxml.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

std::string nested(int levels, const std::string& open = "<a>", const std::string& close = "</a>") {
    std::string text;
    for (int i = 0; i < levels; ++i) {
        text += open;
    }
    for (int i = 0; i < levels; ++i) {
        text += close;
    }
    return text;
}

// The depth of the tree TinyXML built, found without recursion.
int builtDepth(const TiXmlNode* document) {
    int deepest = 0;
    for (const TiXmlNode* node = document->FirstChild(); node != nullptr;) {
        int depth = 0;
        for (const TiXmlNode* up = node; up != document; up = up->Parent()) {
            ++depth;
        }
        if (node->ToElement() != nullptr && depth > deepest) {
            deepest = depth;
        }
        if (node->FirstChild() != nullptr) {
            node = node->FirstChild();
            continue;
        }
        while (node != document && node->NextSibling() == nullptr) {
            node = node->Parent();
        }
        node = node == document ? nullptr : node->NextSibling();
    }
    return deepest;
}

void* parseOnSmallStack(void* text) {
    TiXmlDocument document;
    document.Parse(static_cast<const std::string*>(text)->c_str());
    return nullptr;
}

} // namespace

// TinyXML recurses once per level while it parses: 100,000 levels overflow any
// ordinary stack. Shown on a 1 MB thread so that the outcome does not depend on
// the limit the test runs under.
TEST(XmlNestingDeathTest, TinyXmlOverflowsTheStackOnADeepDocument) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string text = nested(100000);
    EXPECT_DEATH(
        {
            pthread_attr_t attributes;
            pthread_attr_init(&attributes);
            pthread_attr_setstacksize(&attributes, 1 << 20);
            pthread_t thread;
            pthread_create(&thread, &attributes, parseOnSmallStack, &text);
            pthread_join(thread, nullptr);
        },
        "");
}

TEST(XmlNesting, CountsWhatTinyXmlBuilds) {
    struct Case {
        const char* name;
        std::string text;
        int depth;
    };
    const Case cases[] = {
        {"empty", "", 0},
        {"lone root", "<settings/>", 1},
        {"settings file",
         "<?xml version='1.0'?><settings><game name='x'/><sounds><sound/>"
         "</sounds></settings>",
         3},
        {"flat siblings", "<s>" + nested(1, "<a/>", "") + nested(1, "<b x='1'/>", "") + "</s>", 2},
        {"text and entities", "<a>x &lt; &amp; &#65; <b>y</b></a>", 2},
        {"markup that opens nothing",
         "<!DOCTYPE a><?pi x?><a><!-- <b><c> --><![CDATA[<b><c>]]><!x></a>", 1},
        {"quoted /> and > inside a value", "<a v='/>'><b w=\">\"><c/></b></a>", 3},
        {"a second root", "<a/><b><c/></b>", 2},
        // A numeric entity runs to its ';' and takes the end tag with it.
        {"entity swallowing an end tag", "<a>&#x</a>x;<a>&#x</a>x;<a></a></a></a></a>", 3},
        // In UTF-8 a lead byte takes the next bytes whatever they are...
        {"UTF-8 lead byte swallowing an end tag",
         "<?xml version='1.0'?><a>\xF0</a><a>\xF0</a><a/></a></a></a>", 3},
        // ...but not in a file that declares another encoding.
        {"Latin-1 bytes", "<?xml version='1.0' encoding='ISO-8859-1'?><a>\xF0</a><a/>", 1},
        {"byte order mark", "\xEF\xBB\xBF<a>\xE2</a><a/></a>", 2},
        {"unquoted value", "<a v=1><b v=2/></a>", 2},
        {"broken: the count stops with TinyXML", "<a><b v='x></b></a>", 2},
        {"end tag at the top is unknown", "</a><a><b/></a>", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(xmlNestingDepth(c.text.c_str()), c.depth);
        TiXmlDocument document;
        document.Parse(c.text.c_str());
        EXPECT_GE(xmlNestingDepth(c.text.c_str()), builtDepth(&document));
    }
}

TEST(XmlNesting, RefusesATextTinyXmlWouldReadPastItsEnd) {
    EXPECT_EQ(xmlNestingDepth("<?xml version='1.0'?><a>\xF0"), xmlUnsafeDepth);
    EXPECT_EQ(xmlNestingDepth("<?xml version='1.0'?><a b='\xE2"), xmlUnsafeDepth);
    EXPECT_EQ(xmlNestingDepth("<a>\xF0"), 1); // no UTF-8 without a declaration or mark
}

class XmlFileNesting : public ::testing::Test {
  protected:
    // One file per process: ctest runs the tests of this suite at once.
    std::string file = ::testing::TempDir() + "nesting-" + std::to_string(getpid()) + ".xml";
    void write(const std::string& text) {
        std::FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    void TearDown() override { std::remove(file.c_str()); }
};

TEST_F(XmlFileNesting, RefusesDeepFilesAndTakesLongFlatOnes) {
    write(nested(100000));
    EXPECT_FALSE(xmlFileNestingWithin(file.c_str()));
    write("<settings>" + nested(maxSettingsNesting - 1) + "</settings>");
    EXPECT_TRUE(xmlFileNestingWithin(file.c_str()));
    write("<settings>" + nested(maxSettingsNesting) + "</settings>");
    EXPECT_FALSE(xmlFileNestingWithin(file.c_str()));
    std::string flat = "<settings>";
    while (flat.size() < 10'000'000) {
        flat += "<sound file='a.wav'/>\n";
    }
    write(flat + "</settings>");
    EXPECT_TRUE(xmlFileNestingWithin(file.c_str()));
    EXPECT_TRUE(xmlFileNestingWithin("/nonexistent/gamesettings.xml")); // LoadFile reports it
}

// LoadFile turns CR LF into LF before parsing; the scan must count on the same
// text, or a UTF-8 sequence would cover different bytes.
TEST_F(XmlFileNesting, MeasuresTheTextLoadFileParses) {
    std::string levels;
    for (int i = 0; i < 300; ++i) {
        levels += "<a>\xE2\r\n</a>";
    }
    write("<?xml version='1.0'?>" + levels);
    // Each "\xE2\n<" is one character: no </a> closes, 300 levels open.
    EXPECT_FALSE(xmlFileNestingWithin(file.c_str()));
    TiXmlDocument document(file.c_str());
    if (document.LoadFile()) {
        ADD_FAILURE() << "TinyXML parsed the unclosed levels";
    }
    EXPECT_GE(builtDepth(&document), 300);
}
