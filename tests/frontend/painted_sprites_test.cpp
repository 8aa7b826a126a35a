// Pictures painted at build time: the build's own are exactly what the painter paints, a
// picture drawn at their size comes from them, and a folder or file that cannot be used
// (another version, damaged, of another size) is painted instead, with one log line.
#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/painted_sprites.h"
#include "frontend/software_target.h"
#include "frontend/sprite_painter.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/widgets.h"

namespace hd::frontend {
namespace {

const std::filesystem::path kBuilt = std::filesystem::path(HANDDUEL_ASSET_DIR) / PaintedSprites::kFolder;

TEST(PaintedSprites, TheBuildsPicturesAreWhatThePainterPaints) {
    Log log;
    FontCache fonts(log);
    SpritePainter painter(fonts);
    PaintedSprites painted;
    painted.Open(kBuilt, log);
    ASSERT_TRUE(painted.opened());
    for (const BuildTimePicture& picture : BuildTimePictures()) {
        SCOPED_TRACE(std::string(picture.name) + " at " + std::to_string(picture.size.x) + " x " +
                     std::to_string(picture.size.y) + ", detail " + std::to_string(picture.detail));
        PaintedSprite fresh;
        painter.Paint(picture.name, picture.size, picture.detail, fresh);
        std::vector<std::uint32_t> stored;
        ASSERT_TRUE(painted.Read(picture.name, fresh.width, fresh.height, picture.detail, stored, log));
        EXPECT_TRUE(stored == fresh.pixels);
    }
    EXPECT_TRUE(log.Lines().empty());
}

// A folder of painted pictures of its own, for the cases that must not be used.
class PaintedFolderTest : public ::testing::Test {
protected:
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("hd_painted_" + std::to_string(getpid()) + "_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / PaintedSprites::kFolder);
        Write(PaintedSprites::kVersionFile, std::string(HANDDUEL_VERSION) + "\n");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void Write(const std::string& file, const std::string& bytes) {
        std::ofstream(dir / PaintedSprites::kFolder / file, std::ios::binary) << bytes;
    }
    // A PNG of one colour.
    void WritePng(const std::string& file, int width, int height, std::uint32_t argb) {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height), argb);
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(width);
        image.height = static_cast<png_uint_32>(height);
        image.format = PNG_FORMAT_BGRA;
        ASSERT_TRUE(png_image_write_to_file(&image, (dir / PaintedSprites::kFolder / file).c_str(), 0, pixels.data(),
                                            width * 4, nullptr));
    }
    // Draws tier_3 at 150 units on a 720 x 1280 output with this folder as the resources.
    struct Drawn {
        std::uint32_t centre;
        std::size_t taken;
        std::size_t logLines;
    };
    Drawn Draw() {
        Engine engine;
        engine.resources().SetRoot(dir);
        auto& s = engine.sceneRoot().AddChild("emblem").AddComponent<Sprite>();
        s.SetSprite("tier_3");
        s.size = {150.f, 150.f};
        SoftwareTarget target(engine.log());
        target.Render(engine);
        return {target.PixelAt(360, 640), target.renderer()->paintedSpritesTaken(), engine.log().Lines().size()};
    }
    const std::string file = PaintedSprites::FileName("tier_3", 152, 152, 1.f);
};

TEST_F(PaintedFolderTest, AWellFormedPictureOfTheSizeAskedForIsTaken) {
    WritePng(file, 152, 152, 0xFF00FF00u);
    const Drawn d = Draw();
    EXPECT_EQ(d.taken, 1u);
    EXPECT_EQ(d.centre, 0xFF00FF00u);
    EXPECT_EQ(d.logLines, 0u);
}

TEST_F(PaintedFolderTest, PicturesThatCannotBeUsedArePaintedWithOneLogLine) {
    static constexpr char kDamaged[] = "\x89PNG\r\n\x1a\n not a picture";  // a PNG's signature, then none
    struct Case {
        const char* what;
        bool otherVersion;
        std::string bytes;  // the file's, or empty for a PNG of another size
    };
    const Case cases[] = {
        {"damaged", false, std::string(kDamaged, sizeof kDamaged - 1)},
        {"of another size", false, ""},
        {"of another version", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        if (c.otherVersion) {
            WritePng(file, 152, 152, 0xFF00FF00u);
            Write(PaintedSprites::kVersionFile, "0.0.0-older\n");
        } else if (c.bytes.empty()) {
            WritePng(file, 150, 152, 0xFF00FF00u);
        } else {
            Write(file, c.bytes);
        }
        const Drawn d = Draw();
        EXPECT_EQ(d.taken, 0u);
        EXPECT_NE(d.centre, 0xFF00FF00u);  // painted: the shield's own colours
        EXPECT_NE(d.centre, 0xFF000000u);
        EXPECT_EQ(d.logLines, 1u);
    }
}

}  // namespace
}  // namespace hd::frontend
