// The layer settings record: read from a layer, written back within each value's range.
#include <gtest/gtest.h>

#include "doc/document_ops.h"
#include "doc/layer_settings.h"

namespace nibora {
namespace {

TEST(LayerSettings, WrittenBackWithinRangesAndReadAgain) {
    Document doc;
    ASSERT_TRUE(NewCanvas(doc, 64, 64, 96, true));
    const LayerSettings start = ReadLayerSettings(doc, 0);
    EXPECT_EQ(start.name, u"Layer0");
    EXPECT_EQ(start.opacityPercent, 100);
    EXPECT_FALSE(ApplyLayerSettings(doc, 0, start));  // nothing changes
    EXPECT_FALSE(ApplyLayerSettings(doc, 5, start));  // no such layer

    struct Case {
        LayerSettings in;
        uint8_t opacity;  // 0..128 as stored
        LayerSettings out;
    };
    const std::u16string longName(30, u'x');
    const Case cases[] = {
        {{u"ink", 50, 0x00FF8040, 12, 2}, 64, {u"ink", 50, 0x00FF8040, 12, 2}},
        {{longName, 140, 0xFF123456, 0, 9}, 128, {longName.substr(0, kLayerNameMax), 100, 0x00123456, 1, 3}},
        {{u"", -3, 0, 5000, -1}, 0, {u"", 0, 0, 1000, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(ApplyLayerSettings(doc, 0, c.in));
        EXPECT_EQ(doc.layers.LayerAt(0)->opacity, c.opacity);
        EXPECT_EQ(ReadLayerSettings(doc, 0), c.out);
    }
}

}  // namespace
}  // namespace nibora
