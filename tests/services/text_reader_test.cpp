// The text reader: language choice, missing attributes, malformed documents, and
// Text_Append.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "services/app_context.h"
#include "services/language.h"
#include "services/text_reader.h"
#include "platform/resources.h"

namespace hd {
namespace {

// Each test of the fixture writes small XML documents into a temporary folder, loads them through
// a ResourceStore rooted there, and checks either the returned list or the message of the
// exception. Documents go in under Text before the load, and ErrorOf turns a failed load into a
// string the test can search. One test goes through AppContext::ReadTexts instead, which reads
// four documents together and must leave its lists alone when one is refused. The remaining tests
// need no folder of their own: they cover the language choice, number formatting and the shipped
// documents.
class TextReaderTest : public ::testing::Test {
protected:
    // The running test's name is part of the path, so the fixture's tests don't overwrite each
    // other's documents. It must stay declared above the store, which is constructed from it.
    std::filesystem::path root = std::filesystem::temp_directory_path() /
                                 ("hd_text_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    ResourceStore store{root};
    void SetUp() override {
        // Leftovers of an interrupted run go first, since a stale document could satisfy a test
        // that expects it missing. The Text folder is needed because an ofstream creates no
        // directories.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "Text");
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    void Write(const std::string& name, const std::string& body) { WriteFile(name + ".xml", body); }
    // Takes the whole file name, so a test can place neighbours with another extension or none.
    // The temporary stream closes at the end of the statement, so the body is on disk before a
    // load follows.
    void WriteFile(const std::string& fileName, const std::string& body) {
        std::ofstream(root / "Text" / fileName) << body;
    }
    // Each entry's text is its own index: Entries("Shop", 2) gives a Shop root holding the texts 0
    // and 1. A test can thus tell from a text which position it came from.
    static std::string Entries(const char* root, int n) {
        std::string doc = std::string("<") + root + ">";
        for (int i = 0; i < n; ++i) doc += "<Text en='" + std::to_string(i) + "'/>";
        return doc + "</" + root + ">";
    }
    // An empty result means the load succeeded. Only TextDocumentError is caught, so an exception
    // of another type fails the test rather than passing for a message.
    std::string ErrorOf(const std::string& name) {
        try {
            TextReader::LoadXMLText(store, name, Language::English);
        } catch (const TextDocumentError& e) {
            return e.what();
        }
        return "";
    }
};

// Position alone identifies an entry: the XML comment takes no index, an element of another name
// does, and a missing attribute yields an empty text instead of shifting those after it.
TEST_F(TextReaderTest, ReadsTheChosenLanguageByPosition) {
    Write("Strings", R"(<?xml version="1.0" encoding="utf-8"?>
<Strings>
  <!-- 0 -->
  <Text kr="하나" en="one" />
  <Other en="two only" />
  <Text kr="셋" />
</Strings>)");
    auto en = TextReader::LoadXMLText(store, "Strings", Language::English);
    auto kr = TextReader::LoadXMLText(store, "Strings", Language::Korean);
    ASSERT_EQ(en.size(), 3u);
    EXPECT_EQ(en[0].text, "one");
    EXPECT_EQ(en[1].text, "two only");
    EXPECT_EQ(en[2].text, "");
    EXPECT_EQ(kr[0].text, "하나");
    EXPECT_EQ(kr[1].text, "");
    EXPECT_EQ(kr[2].text, "셋");
}

// One document for each way to fail: absent, a tag left open, a root not named after the document,
// and text between elements. Positions count from zero, so the loose text after the single Text
// element is at 1.
TEST_F(TextReaderTest, BadDocumentsFailNamingTheDocument) {
    Write("Broken", "<Broken><Text en='a'></Broken>");
    Write("Root", "<Strings><Text en='a'/></Strings>");
    Write("Mixed", "<Mixed><Text en='a'/>loose text</Mixed>");
    EXPECT_NE(ErrorOf("Missing").find("\"Text/Missing\" is missing"), std::string::npos);
    EXPECT_NE(ErrorOf("Broken").find("\"Text/Broken\" is not well-formed"), std::string::npos);
    EXPECT_NE(ErrorOf("Root").find("root element \"Strings\""), std::string::npos);
    EXPECT_NE(ErrorOf("Mixed").find("non-element child at position 1"), std::string::npos);
}

// The document is the file "<name>.xml", never another file of the same stem, and every
// error names the file.
TEST_F(TextReaderTest, ReadsTheExactFileAndNamesItInErrors) {
    WriteFile("Strings.bak", "<Strings><Text en='stale'/></Strings>");
    WriteFile("Strings", "<Strings><Text en='no extension'/></Strings>");
    Write("Strings", "<Strings><Text en='current'/></Strings>");
    auto list = TextReader::LoadXMLText(store, "Strings", Language::English);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].text, "current");

    WriteFile("Shop.bak", "<Shop><Text en='stale'/></Shop>");
    // A directory under the document's name: the path exists but can't be read as a file, and the
    // error must still give the full path.
    std::filesystem::create_directories(root / "Text" / "Tutorials.xml");
    Write("Broken", "<Broken>");
    for (const char* name : {"Shop", "Tutorials", "Broken"}) {
        std::string error = ErrorOf(name);
        EXPECT_NE(error.find((root / "Text" / (std::string(name) + ".xml")).string()), std::string::npos) << error;
        EXPECT_EQ(error.find(".bak"), std::string::npos) << error;
    }
}

// A Strings document without every entry the screens use is refused before any of the
// lists changes, naming the document and the count.
TEST_F(TextReaderTest, DocumentsWithoutEveryEntryTheScreensUseAreRefused) {
    struct Case {
        const char* document;
        std::size_t needed;
    };
    const Case documents[] = {
        {"Strings", kStringsCount}, {"Tutorials", kTutorialsCount}, {"Shop", kShopCount}, {"Tooltips", kTooltipsCount}};
    // Restores all four documents, so in each round only the one under test is at fault.
    auto writeAll = [&] {
        for (const Case& d : documents) Write(d.document, Entries(d.document, static_cast<int>(d.needed)));
    };
    for (const Case c : documents) {
        SCOPED_TRACE(c.document);
        writeAll();
        AppContext context;
        // A marker entry: if a refused read had already replaced the strings, it would be gone.
        context.texts.strings = {{"kept"}};
        auto refused = [&](const std::string& fragment) {
            try {
                context.ReadTexts(store);
                ADD_FAILURE() << "accepted";
            } catch (const TextDocumentError& e) {
                std::string error = e.what();
                EXPECT_NE(error.find("\"Text/" + std::string(c.document) + "\""), std::string::npos) << error;
                EXPECT_NE(error.find((root / "Text" / (std::string(c.document) + ".xml")).string()), std::string::npos) << error;
                EXPECT_NE(error.find(fragment), std::string::npos) << error;
            }
            ASSERT_EQ(context.texts.strings.size(), 1u);
            EXPECT_EQ(context.texts.strings[0].text, "kept");
        };
        // The last count is one short of the requirement, which pins the limit exactly.
        for (std::size_t count : {std::size_t{0}, std::size_t{1}, c.needed / 2, c.needed - 1}) {
            SCOPED_TRACE(count);
            Write(c.document, Entries(c.document, static_cast<int>(count)));
            refused(std::to_string(count) + " entries; the game needs at least " + std::to_string(c.needed));
        }
        // Every entry there, but one or all without a text in the language read.
        std::string doc = Entries(c.document, static_cast<int>(c.needed));
        // Only the first match is replaced, so entry 0 keeps its place in the count but loses its
        // English text.
        doc.replace(doc.find("en='"), 4, "kr='");
        Write(c.document, doc);
        refused("has no en text for entry 0");
        doc = Entries(c.document, static_cast<int>(c.needed));
        // The replacement has the same length and no longer matches, so the search can resume from
        // the same offset. With all entries changed, the message names the first and counts the
        // others, hence needed minus one.
        for (std::size_t at = 0; (at = doc.find("en='", at)) != std::string::npos;) doc.replace(at, 4, "kr='");
        Write(c.document, doc);
        refused("has no en text for entry 0 (and " + std::to_string(c.needed - 1) + " more)");
        writeAll();
        context.ReadTexts(store);
        ASSERT_EQ(context.texts.strings.size(), kStringsCount);
        ASSERT_EQ(context.texts.tooltips.size(), kTooltipsCount);
        // Entries number from zero, so the last text is the count minus one; this also shows that
        // the context still accepts complete documents after the refusals.
        EXPECT_EQ(context.texts.strings.back().text, std::to_string(kStringsCount - 1));
    }
}

TEST_F(TextReaderTest, ADocumentTooLargeIsNotRead) {
    // Trailing spaces are legal after the root element, so size alone is the reason for refusal:
    // 27 bytes of document plus padding as long as the limit.
    Write("Shop", "<Shop><Text en='x'/></Shop>" + std::string(TextReader::kMaxDocumentBytes, ' '));
    EXPECT_NE(ErrorOf("Shop").find("a text document is at most"), std::string::npos) << ErrorOf("Shop");
    Write("Shop", "<Shop><Text en='x'/></Shop>");
    EXPECT_EQ(ErrorOf("Shop"), "");
}

TEST(LanguageTest, SystemLanguageFromTheEnvironment) {
    struct Case {
        const char* language;
        const char* lcAll;
        const char* lang;
        Language expected;
    };
    // Static, so the lambda below can read it without a capture and stays convertible to a plain
    // function pointer.
    static const Case* current;
    // The rows fix the precedence LANGUAGE, LC_ALL, LANG: in the third, en_GB in LC_ALL beats
    // ko_KR in LANG. In a list such as en:ko, the first language decides.
    const Case cases[] = {
        {"ko_KR:en", "en_US.UTF-8", "", Language::Korean},  // LANGUAGE comes first
        {"", "", "ko_KR.UTF-8", Language::Korean},
        {"", "en_GB.UTF-8", "ko_KR.UTF-8", Language::English},
        {"", "", "", Language::English},
        {"en:ko", "", "", Language::English},
    };
    for (const Case& c : cases) {
        current = &c;
        auto env = [](const char* name) -> const char* {
            std::string n = name;
            if (n == "LANGUAGE") return current->language;
            if (n == "LC_ALL") return current->lcAll;
            if (n == "LANG") return current->lang;
            return nullptr;
        };
        EXPECT_EQ(SystemLanguage(env), c.expected) << c.language << "|" << c.lcAll << "|" << c.lang;
    }
    // The code here is kr, as in the documents' attributes, not the ko of system locales. An
    // unknown code gives no value rather than a default.
    EXPECT_EQ(ParseLanguage("kr"), Language::Korean);
    EXPECT_EQ(ParseLanguage("fr"), std::nullopt);
    EXPECT_STREQ(FontForLanguage(Language::Korean), "Fonts/Fonts");
    EXPECT_STREQ(FontForLanguage(Language::English), "Fonts/Font_En");
}

TEST(TextAppendTest, FillsPlaceholdersWithoutLeaking) {
    // Both calls finish before either result is checked, so text carried over from the first would
    // show in the second.
    std::string first = FormatText("Stage {0} of {1:N0}", {5, 12000});
    std::string second = FormatText("{0}", {5});
    EXPECT_EQ(first, "Stage 5 of 12,000");
    EXPECT_EQ(second, "5");
}

// The shipped documents load in both languages and hold every entry the screens use.
TEST(ShippedTexts, LoadCompletelyInBothLanguages) {
    ResourceStore store{HANDDUEL_ASSET_DIR};
    for (Language lang : {Language::English, Language::Korean}) {
        auto strings = TextReader::LoadXMLText(store, "Strings", lang);
        auto tutorials = TextReader::LoadXMLText(store, "Tutorials", lang);
        auto shop = TextReader::LoadXMLText(store, "Shop", lang);
        auto tooltips = TextReader::LoadXMLText(store, "Tooltips", lang);
        // These stop the test on a short list, because the loops below index up to the same
        // constants.
        ASSERT_GE(strings.size(), kStringsCount);
        ASSERT_GE(tooltips.size(), kTooltipsCount);
        for (std::size_t i = 0; i < kTooltipsCount; ++i) EXPECT_FALSE(tooltips[i].text.empty()) << "Tooltips " << i;
        EXPECT_FALSE(tutorials.empty());
        EXPECT_GE(shop.size(), 2u);
        for (std::size_t i = 0; i < kStringsCount; ++i) EXPECT_FALSE(strings[i].text.empty()) << "Strings " << i;
        // Entry 62 takes a number: with 7 filled in, the digit must appear in both languages,
        // which catches a translation that lost its placeholder.
        EXPECT_NE(FormatText(strings[62].text, {7}).find('7'), std::string::npos);
    }
}

}  // namespace
}  // namespace hd
