// A notice ("Prefabs/Alarm") keeps its text inside its dark box, in both languages, also
// for the longest notices of the Strings document.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "platform/widgets.h"
#include "render_fixture.h"
#include "services/language.h"
#include "services/notice.h"
#include "services/text_id.h"
#include "services/text_reader.h"

namespace hd::frontend {
namespace {

using testing::RenderFixture;
using testing::Rgb;

constexpr float kBoxHalfWidth = 310.f;  // the template's backing: 620 x 70 canvas pixels

// Bright pixels (text) left and right of the box, in the band the box covers.
int InkOutsideTheBox(const RenderFixture& f) {
    int ink = 0;
    const float step = 1.f / f.viewport().scale;
    for (float y = -35.f; y <= 35.f; y += step)
        for (float x = kBoxHalfWidth + 2.f; x <= 359.f; x += step)
            for (float side : {-1.f, 1.f}) {
                const Rgb c = f.At({side * x, y});
                if (c.r + c.g + c.b >= 200) ++ink;
            }
    return ink;
}

TEST(NoticeFit, LongNoticesStayInsideTheirBox) {
    // The longest notices a player meets in the first matches.
    const TextId kNotices[] = {TextId::ChannelClosed, TextId::FreeJokerTaken, TextId::NoAdvertAvailable,
                               TextId::DamagedDataNotice, TextId::PreparationTimeOver};
    const ResourceStore store(HANDDUEL_ASSET_DIR);
    for (Language language : {Language::English, Language::Korean}) {
        const auto texts = TextReader::LoadXMLText(store, "Strings", language);
        for (TextId id : kNotices) {
            const auto index = static_cast<std::size_t>(id);
            ASSERT_LT(index, texts.size());
            const std::string& text = texts[index].text;
            SCOPED_TRACE(text);
            RenderFixture f;
            RegisterNoticeTemplate(f.engine.templates());
            const Template* notice = f.engine.templates().Find("Prefabs/Alarm");
            ASSERT_NE(notice, nullptr);
            Node& root = (*notice)(f.engine.sceneRoot());
            root.GetComponentInChildren<Label>()->SetText(text);
            f.Render();
            EXPECT_EQ(InkOutsideTheBox(f), 0);
        }
    }
}

}  // namespace
}  // namespace hd::frontend
