// Labels: markup colours, alignment, sharp text at the output scale, the texture cache,
// and font fallback (Hangul in a Latin label, missing font files).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/fonts.h"
#include "frontend/text_render.h"
#include "platform/log.h"
#include "render_fixture.h"

namespace hd::frontend {
namespace {

using testing::RenderFixture;
using testing::Rgb;

// Canvas x range of the painted pixels in a band around height y.
struct Ink {
    float left = 1e9f, right = -1e9f;
    int red = 0, blue = 0, rows = 0;
};

Ink Scan(const RenderFixture& f, float y0, float y1) {
    Ink ink;
    float step = 1.f / f.viewport().scale;
    for (float y = y0; y <= y1; y += step) {
        bool any = false;
        for (float x = -359.f; x <= 359.f; x += step) {
            Rgb c = f.At({x, y});
            if (c.r + c.g + c.b < 200) continue;
            any = true;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            if (c.r > 200 && c.b < 80) ++ink.red;
            if (c.b > 200 && c.r < 80) ++ink.blue;
        }
        ink.rows += any ? 1 : 0;
    }
    return ink;
}

TEST(TextTest, MarkupColoursRunsAndAlignmentPlacesLines) {
    struct Case {
        TextAlign align;
        float edge;  // where the ink starts (left), ends (right); centred text is symmetric
    };
    const Case cases[] = {{TextAlign::Left, -300.f}, {TextAlign::Right, 300.f}, {TextAlign::Center, 0.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        RenderFixture f;
        Label& l = f.AddLabel("[FF0000]RRRR[-][0000FF]BBBB[-]", {0.f, 0.f}, 48, {600.f, 60.f});
        l.align = c.align;
        f.Render();
        Ink ink = Scan(f, -30.f, 30.f);
        ASSERT_LT(ink.left, ink.right);
        EXPECT_GT(ink.red, 200);
        EXPECT_GT(ink.blue, 200);
        switch (c.align) {
            case TextAlign::Left: EXPECT_NEAR(ink.left, c.edge, 8.f); break;
            case TextAlign::Right: EXPECT_NEAR(ink.right, c.edge, 8.f); break;
            case TextAlign::Center: EXPECT_NEAR(ink.left + ink.right, 0.f, 8.f); break;
        }
    }
}

TEST(TextTest, TextIsRasterisedAtTheOutputScale) {
    RenderFixture small(720, 1280), big(1440, 2560);
    for (RenderFixture* f : {&small, &big}) {
        f->AddLabel("Hand\nDuel", {0.f, 0.f}, 40, {600.f, 100.f});
        f->Render();
    }
    // Same canvas size, twice the output pixels: twice as many painted rows.
    int rowsSmall = Scan(small, -80.f, 80.f).rows, rowsBig = Scan(big, -80.f, 80.f).rows;
    EXPECT_GT(rowsSmall, 40);  // two lines
    EXPECT_NEAR(static_cast<float>(rowsBig) / rowsSmall, 2.f, 0.15f);
}

TEST(TextTest, LabelTexturesAreRenderedOnlyWhenTheirLookChanges) {
    RenderFixture f(360, 640);
    Label& l = f.AddLabel("score 10", {0.f, 0.f}, 30, {300.f, 40.f});
    const Renderer& r = *f.target.renderer();
    f.Render();
    EXPECT_EQ(r.labelRenders(), 1u);
    f.Render();
    l.SetAlpha(0.4f);  // alpha is applied when drawing
    l.node().localPosition = {50.f, 0.f};
    f.Render();
    EXPECT_EQ(r.labelRenders(), 1u);
    l.SetText("score 11");
    f.Render();
    l.color = {1.f, 0.f, 0.f, 0.4f};
    f.Render();
    l.outline = true;
    f.Render();
    EXPECT_EQ(r.labelRenders(), 4u);
    // A label that is gone leaves nothing behind after a few frames.
    l.node().SetActive(false);
    for (std::uint64_t i = 0; i <= Renderer::kKeepLabelFrames + 1; ++i) f.Render();
    EXPECT_EQ(r.cachedLabels(), 0u);
}

TEST(TextTest, CharactersMissingFromTheFontComeFromTheOtherFace) {
    Log log;
    FontCache fonts(log);
    TTF_Font* latin = fonts.Get(FontFace::Latin, 32);
    ASSERT_NE(latin, nullptr);
    ASSERT_FALSE(TTF_GlyphIsProvided32(latin, U'한'));
    std::vector<TextRun> runs;
    TextStyle style;
    style.pixelSize = 32;
    style.face = FontFace::Latin;
    UniqueSurface mixed = RenderText(fonts, "한글", style, runs);
    style.face = FontFace::Korean;
    UniqueSurface korean = RenderText(fonts, "한글", style, runs);
    ASSERT_TRUE(mixed && korean);
    EXPECT_EQ(mixed->w, korean->w);  // the Hangul came from Nanum, not as boxes from DejaVu
}

// A label that shrinks to fit keeps a caption too long for its box inside the box, in
// either face; one that fits is drawn at its own size; the fitted texture is rendered
// again only when the label changes.
TEST(TextTest, ShrinkToFitKeepsLongCaptionsInsideTheirBox) {
    struct Case {
        const char* what;
        const char* font;
        const char* text;
        int fontSize;
        Vec2 box;
        bool tooLarge;  // wider or taller than the box at its own size
    };
    const Case cases[] = {
        {"Korean caption on a game button", "Fonts/Fonts", "경험치 구매하기 버튼", 18, {90.f, 56.f}, true},
        {"English caption on a game button", "Fonts/Font_En", "Start Auto Battle", 18, {90.f, 56.f}, true},
        {"Korean tab caption", "Fonts/Fonts", "설정 및 환경 변경", 26, {152.f, 36.f}, true},
        {"two lines taller than the box", "Fonts/Fonts", "한 줄\n두 줄\n세 줄", 30, {200.f, 50.f}, true},
        {"short caption", "Fonts/Font_En", "OK", 26, {200.f, 60.f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float width[2] = {}, height[2] = {};
        for (bool fit : {false, true}) {
            RenderFixture f;
            Label& l = f.AddLabel(c.text, {0.f, 0.f}, c.fontSize, c.box, {1.f, 1.f, 1.f, 1.f});
            l.font = c.font;
            l.outline = true;
            l.shrinkToFit = fit;
            f.Render();
            const Ink ink = Scan(f, -100.f, 100.f);
            ASSERT_GT(ink.rows, 0);
            width[fit] = ink.right - ink.left;
            height[fit] = static_cast<float>(ink.rows) / f.viewport().scale;
            if (fit) {
                const float px = 1.f / f.viewport().scale;
                EXPECT_GE(ink.left, -c.box.x * 0.5f - px);
                EXPECT_LE(ink.right, c.box.x * 0.5f + px);
                EXPECT_LE(height[fit], c.box.y + px);
                // Unchanged, the fitted label is not rendered again.
                const std::uint64_t renders = f.target.renderer()->labelRenders();
                f.Render();
                f.Render();
                EXPECT_EQ(f.target.renderer()->labelRenders(), renders);
            }
        }
        if (c.tooLarge)
            EXPECT_TRUE(width[0] > c.box.x || height[0] > c.box.y) << "the case does not overflow";
        else {
            EXPECT_FLOAT_EQ(width[1], width[0]);
            EXPECT_FLOAT_EQ(height[1], height[0]);
        }
    }
}

// A name cut by its drawn width: a long one ends in an ellipsis inside the label's box at
// its own size (its height that of an uncut one), markup escaped or not, in either
// script; one that fits is drawn exactly as without the cut.
TEST(TextTest, LongNamesAreCutWithAnEllipsisAtTheirOwnSize) {
    struct Case {
        const char* what;
        const char* font;
        std::string text;
        bool cut;
        float minShare = 0.8f;  // of the box's width the cut name takes
    };
    const Case cases[] = {
        {"32 wide letters", "Fonts/Font_En", std::string(32, 'W'), true},
        {"32 Korean syllables", "Fonts/Fonts", [] {
             std::string s;
             for (int i = 0; i < 32; ++i) s += "\xEA\xB9\x80";
             return s;
         }(),
         true},
        {"escaped markup", "Fonts/Font_En", "[[]ff0000]Mina the Magnificent of the North", true},
        // The blanks before the cut are dropped: "Ann…".
        {"a word and spaces at the cut", "Fonts/Font_En", "Ann                                       Lee", true, 0.2f},
        {"short name", "Fonts/Font_En", "Kim", false},
    };
    const Vec2 box{200.f, 40.f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ink plain, cut;
        for (bool ellipsis : {false, true}) {
            RenderFixture f;
            Label& l = f.AddLabel(c.text, {0.f, 0.f}, 24, box, {1.f, 1.f, 1.f, 1.f});
            l.font = c.font;
            l.outline = true;
            l.ellipsis = ellipsis;
            f.Render();
            (ellipsis ? cut : plain) = Scan(f, -40.f, 40.f);
        }
        ASSERT_GT(cut.rows, 0);
        if (c.cut) {
            EXPECT_GT(plain.right - plain.left, box.x) << "the case does not overflow";
            EXPECT_GE(cut.left, -box.x * 0.5f - 1.f);
            EXPECT_LE(cut.right, box.x * 0.5f + 1.f);
            EXPECT_GT(cut.right - cut.left, box.x * c.minShare);  // the box is used, not shrunk into
            // At its own size: as tall as uncut (give or take a descender the cut left out).
            EXPECT_GT(cut.rows, plain.rows * 0.85f);
        } else {
            EXPECT_FLOAT_EQ(cut.left, plain.left);
            EXPECT_FLOAT_EQ(cut.right, plain.right);
        }
    }
}

// Heights (canvas units) of the bands of text rows between y0 and y1, top first; gaps of a
// pixel or two inside a line (the dot of an i, parts of a syllable) do not split a band.
std::vector<float> Bands(const RenderFixture& f, float y0, float y1) {
    const float step = 1.f / f.viewport().scale;
    std::vector<float> bands;
    int inBand = 0, gap = 0;
    for (float y = y1; y >= y0; y -= step) {
        bool any = false;
        for (float x = -359.f; x <= 359.f && !any; x += step) {
            const Rgb c = f.At({x, y});
            any = c.r + c.g + c.b >= 200;
        }
        if (any) {
            if (inBand > 0 && gap > 0 && gap <= 2) inBand += gap;
            else if (inBand > 0 && gap > 2) {
                bands.push_back(static_cast<float>(inBand) * step);
                inBand = 0;
            }
            ++inBand;
            gap = 0;
        } else if (inBand > 0) {
            ++gap;
        }
    }
    if (inBand > 0) bands.push_back(static_cast<float>(inBand) * step);
    return bands;
}

// A caption that shrinking alone would draw too small goes onto more lines instead, broken
// at its spaces, in either language, and stays inside its box at a larger size than
// shrinking alone gives; a caption that fits, or one word that cannot break, is drawn as
// without wrapping. A label that wraps without shrinking breaks at its width.
TEST(TextTest, WrappingCaptionsBreakAtSpacesWhereShrinkingAloneMakesThemTooSmall) {
    struct Case {
        const char* what;
        const char* font;
        const char* text;
        int fontSize;
        Vec2 box;
        bool shrink;
        std::size_t lines;  // with wrapping; 0: two or more
    };
    const Case cases[] = {
        {"Korean caption on a game button", "Fonts/Fonts", "경험치 구매하기 버튼", 18, {90.f, 56.f}, true, 0},
        {"English caption on a game button", "Fonts/Font_En", "Start Auto Battle", 18, {90.f, 56.f}, true, 2},
        {"Korean caption of three words", "Fonts/Fonts", "자동 전투 시작", 18, {60.f, 80.f}, true, 3},
        {"short caption", "Fonts/Font_En", "OK", 26, {200.f, 60.f}, true, 1},
        {"a caption shrinking only a little", "Fonts/Font_En", "Buy EXP now", 26, {150.f, 60.f}, true, 1},
        {"one long word", "Fonts/Font_En", "Refreshing", 26, {90.f, 60.f}, true, 1},
        {"a sentence wrapping without shrinking", "Fonts/Font_En", "Build poker hands and bring the opponent down",
         24, {300.f, 200.f}, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> bands[2];
        float left[2] = {}, right[2] = {};
        for (bool wrap : {false, true}) {
            RenderFixture f;
            Label& l = f.AddLabel(c.text, {0.f, 0.f}, c.fontSize, c.box, {1.f, 1.f, 1.f, 1.f});
            l.font = c.font;
            l.outline = true;
            l.shrinkToFit = c.shrink;
            l.wrap = wrap;
            f.Render();
            bands[wrap] = Bands(f, -120.f, 120.f);
            const Ink ink = Scan(f, -120.f, 120.f);
            left[wrap] = ink.left;
            right[wrap] = ink.right;
            if (wrap) {
                const float px = 1.f / f.viewport().scale;
                EXPECT_GE(ink.left, -c.box.x * 0.5f - px);
                EXPECT_LE(ink.right, c.box.x * 0.5f + px);
                EXPECT_LE(static_cast<float>(ink.rows) * px, c.box.y + px);
                const std::uint64_t renders = f.target.renderer()->labelRenders();
                f.Render();
                EXPECT_EQ(f.target.renderer()->labelRenders(), renders);
            }
        }
        ASSERT_FALSE(bands[false].empty());
        if (c.lines == 0)
            EXPECT_GE(bands[true].size(), 2u);
        else
            EXPECT_EQ(bands[true].size(), c.lines);
        if (c.lines == 1) {
            EXPECT_EQ(bands[true], bands[false]);
            EXPECT_FLOAT_EQ(left[true], left[false]);
            EXPECT_FLOAT_EQ(right[true], right[false]);
        } else if (c.shrink) {
            // Each line drawn taller than the single shrunken line.
            EXPECT_GT(*std::min_element(bands[true].begin(), bands[true].end()), bands[false][0] * 1.1f);
        }
    }
}

// Texts of any length draw a bounded block: long lines are cut at the block's width,
// lines below its height or area are dropped, and what fits is still drawn.
TEST(TextTest, OversizedTextsStayWithinTheBlockBounds) {
    auto repeat = [](std::string_view piece, std::size_t times) {
        std::string s;
        for (std::size_t i = 0; i < times; ++i) s += piece;
        return s;
    };
    struct Case {
        const char* what;
        std::string text;
        int pixelSize;
        bool outline;
    };
    const Case cases[] = {
        {"one long line", repeat("W", 3000), 64, false},
        {"many lines", repeat("W\n", 3000), 32, true},
        {"wide and tall", repeat(repeat("W", 40) + "\n", 100), 200, false},
        {"a megabyte of lines", repeat(repeat("W", 60) + "\n", 16000), 32, true},
        {"a megabyte of markup", repeat("[ff0000]W[-]", 90000), 48, false},
        {"huge font", repeat("W", 100), 100000, false},
    };
    Log log;
    FontCache fonts(log);
    std::vector<TextRun> runs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextStyle style;
        style.pixelSize = c.pixelSize;
        style.outline = c.outline ? OutlineWidthFor(c.pixelSize) : 0;
        UniqueSurface block = RenderText(fonts, c.text, style, runs);
        ASSERT_TRUE(block);
        EXPECT_LE(block->w, kMaxTextBlockSide);
        EXPECT_LE(block->h, kMaxTextBlockSide);
        EXPECT_LE(static_cast<std::int64_t>(block->w) * block->h, kMaxTextBlockPixels);
        EXPECT_GT(block->w, 2 * std::min(c.pixelSize, 1024) / 3);  // at least one glyph
    }
}

// The same through a drawn label: the cache copies the bounded block and the frame shows it.
TEST(TextTest, AMegabyteLabelIsDrawnCut) {
    RenderFixture f(360, 640);
    std::string text;
    while (text.size() < (1u << 20)) text += "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW\n";
    Label& l = f.AddLabel(text, {0.f, 0.f}, 30, {300.f, 40.f});
    l.outline = true;
    f.Render();
    EXPECT_GT(Scan(f, -40.f, 40.f).rows, 10);
}

TEST(TextTest, MissingFontFilesFallBackToDejaVuWithOneLogLine) {
    Log log;
    FontFiles files;
    files.korean = "/nonexistent/NanumGothic.ttf";
    FontCache fonts(log, files);
    EXPECT_NE(fonts.Get(FontFace::Korean, 24), nullptr);
    EXPECT_NE(fonts.Get(FontFace::Korean, 30), nullptr);
    EXPECT_EQ(std::count_if(log.Lines().begin(), log.Lines().end(),
                            [](const std::string& l) { return l.find("/nonexistent/NanumGothic.ttf") != std::string::npos; }),
              1);
    EXPECT_EQ(fonts.FaceFor("Fonts/Fonts"), FontFace::Korean);
    EXPECT_EQ(fonts.FaceFor("Fonts/Comic"), FontFace::Latin);
    EXPECT_EQ(fonts.FaceFor("Fonts/Comic"), FontFace::Latin);
    EXPECT_EQ(std::count_if(log.Lines().begin(), log.Lines().end(),
                            [](const std::string& l) { return l.find("Fonts/Comic") != std::string::npos; }),
              1);
    // No font chosen (an engine the game has not set one on): the Latin face, silently.
    EXPECT_EQ(fonts.FaceFor(""), FontFace::Latin);
    EXPECT_EQ(std::count_if(log.Lines().begin(), log.Lines().end(),
                            [](const std::string& l) { return l.find("unknown font") != std::string::npos; }),
              1);
}

// A font file is read whole; what cannot be read as a file falls back to DejaVu Sans with
// one log line, as a missing file does.
TEST(TextTest, FontFilesAreReadWholeAndUnreadableOnesFallBack) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("handduel_fonts_" + std::to_string(::getpid()));
    fs::create_directories(dir / "a_directory.ttf");
    std::ofstream(dir / "empty.ttf").close();
    fs::copy_file(FontFiles{}.korean, dir / "copy.ttf", fs::copy_options::overwrite_existing);
    struct Case {
        std::string file;
        bool fallsBack;
    };
    for (const Case& c : {Case{"a_directory.ttf", true}, Case{"empty.ttf", true}, Case{"copy.ttf", false}}) {
        Log log;
        FontFiles files;
        files.korean = (dir / c.file).string();
        FontCache fonts(log, files);
        EXPECT_NE(fonts.Get(FontFace::Korean, 24), nullptr) << c.file;
        EXPECT_EQ(std::count_if(log.Lines().begin(), log.Lines().end(),
                                [&](const std::string& l) { return l.find(files.korean) != std::string::npos; }),
                  c.fallsBack ? 1 : 0)
            << c.file;
    }
    fs::remove_all(dir);
}

// The faces a run cannot do without are checked before it starts: a missing, empty or
// garbage file, or a face without its script, is refused naming the file.
TEST(TextTest, FontsARunNeedsAreCheckedBeforeItStarts) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("handduel_font_check_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "empty.ttf").close();
    std::ofstream(dir / "garbage.ttf") << std::string(4096, 'g');
    std::string why;
    EXPECT_TRUE(CheckFonts(FontFiles{}, false, &why)) << why;
    EXPECT_TRUE(CheckFonts(FontFiles{}, true, &why)) << why;
    struct Case {
        const char* name;
        std::string latin, korean;
        bool korean_run;
        const char* reported;
    };
    const FontFiles shipped;
    const Case cases[] = {
        {"missing Latin", (dir / "missing.ttf").string(), shipped.korean, false, "cannot be read"},
        {"empty Latin", (dir / "empty.ttf").string(), shipped.korean, false, "cannot be read"},
        {"garbage Latin", (dir / "garbage.ttf").string(), shipped.korean, false, "is no font"},
        {"a directory for Latin", dir.string(), shipped.korean, false, "cannot be read"},
        {"garbage Korean in a Korean run", shipped.latin, (dir / "garbage.ttf").string(), true, "is no font"},
        {"a Korean face without Hangul", shipped.latin, shipped.latin, true, "has no Korean letters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FontFiles files;
        files.latin = c.latin;
        files.korean = c.korean;
        why.clear();
        EXPECT_FALSE(CheckFonts(files, c.korean_run, &why));
        EXPECT_NE(why.find(c.reported), std::string::npos) << why;
        EXPECT_NE(why.find(c.korean_run ? c.korean : c.latin), std::string::npos) << why;
    }
    // An English run does without the Korean face.
    FontFiles noKorean;
    noKorean.korean = (dir / "missing.ttf").string();
    EXPECT_TRUE(CheckFonts(noKorean, false, &why)) << why;
    fs::remove_all(dir);
}

}  // namespace
}  // namespace hd::frontend
