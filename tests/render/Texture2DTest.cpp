#include "render/Texture2D.h"

#include "core/EngineGlobals.h"
#include "core/Ref.h"
#include "render/FakeDevice.h"
#include "support/EngineFixture.h"

namespace {

using movra_test::FakeTexture;
using render::Image2D;
using render::Texture2D;

int decodes = 0;
// Counts the call and leaves the image alone, so no real file is needed.
void decode(const core::String&, Image2D*) {
    ++decodes;
}

class Texture2DTest : public movra_test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The decoder is a static of the image class, shared by the whole process. It is put back
        // in TearDown so that later tests don't run with the counting one.
        saved = Image2D::pixelDecoder;
        Image2D::pixelDecoder = &decode;
        decodes = 0;
    }
    void TearDown() override {
        Image2D::pixelDecoder = saved;
        EngineFixture::TearDown();
    }
    Image2D::PixelDecoder saved = nullptr;
};

TEST_F(Texture2DTest, AllocatedSizeIsTheNextPowerOfTwo) {
    struct Case {
        int size;
        int allocated;
    };
    // Zero and negative sizes give the smallest power, 1. Above 1 << 30 the next power no longer
    // fits a signed int, and the result is 0.
    const Case cases[] = {{-5, 1},           {0, 1}, {1, 1}, {3, 4}, {64, 64}, {65, 128}, {1 << 30, 1 << 30},
                          {(1 << 30) + 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Texture2D::allocatedSize(c.size), c.allocated) << c.size;
}

TEST_F(Texture2DTest, ImageSizeScalesTheTextureMatrixOnlyWhenItIsNotAPowerOfTwo) {
    core::Ref<FakeTexture> texture = new FakeTexture();
    EXPECT_EQ(texture->width, -1);
    EXPECT_EQ(texture->levelFilter, Texture2D::FILTER_LINEAR);

    texture->setImage(new Image2D(Image2D::RGB, 100, 60));
    EXPECT_EQ(texture->width, 100);
    EXPECT_EQ(texture->height, 60);
    EXPECT_EQ(texture->allocatedWidth, 128);
    EXPECT_EQ(texture->allocatedHeight, 64);
    // The image fills 100 of 128 columns and 60 of 64 rows, so coordinates from 0 to 1 are scaled
    // by 0.78125 and 0.9375 to stay on it.
    EXPECT_FLOAT_EQ(texture->scale.x, 100.0f / 128.0f);
    EXPECT_FLOAT_EQ(texture->scale.y, 60.0f / 64.0f);
    EXPECT_FLOAT_EQ(texture->scale.z, 1.0f);
    EXPECT_EQ(texture->uploads, 1);
    EXPECT_EQ(texture->format, Image2D::RGB);

    texture->setImage(new Image2D(Image2D::RGBA, 64, 64));
    EXPECT_EQ(texture->allocatedWidth, 64);
    // A 64 by 64 image needs no scaling, and the matrix isn't touched: it still holds the values
    // set for the 100 by 60 image.
    EXPECT_FLOAT_EQ(texture->scale.x, 100.0f / 128.0f);
    EXPECT_FLOAT_EQ(texture->scale.y, 60.0f / 64.0f);
}

TEST_F(Texture2DTest, ReleaseSettingDropsRestorablePixelsAfterUpload) {
    core::Ref<FakeTexture> texture = new FakeTexture();
    // The file name is what makes this image restorable, since its pixels can be decoded anew.
    core::Ref<Image2D> restorable = new Image2D(Image2D::RGBA, 4, 4, core::String("t.png"));
    texture->setImage(restorable);
    EXPECT_NE(texture->uploadedPixels, nullptr);
    EXPECT_EQ(decodes, 1);
    EXPECT_EQ(restorable->pixels, nullptr);

    // A device reset uploads the same image again, decoding the file again.
    texture->setImage(texture->image);
    EXPECT_EQ(decodes, 2);
    EXPECT_EQ(restorable->pixels, nullptr);

    // Without a file name the pixels couldn't be brought back, so they are kept in spite of the
    // setting.
    core::Ref<Image2D> plain = new Image2D(Image2D::RGBA, 4, 4);
    texture->setImage(plain);
    EXPECT_NE(plain->pixels, nullptr);

    // With the release setting on, a null image clears the reference; with it off, the next test
    // shows the image staying.
    texture->setImage(nullptr);
    EXPECT_EQ(texture->image, nullptr);
}

TEST_F(Texture2DTest, WithoutTheReleaseSettingImagesAndBuffersStay) {
    globals->system.releaseUploadedData = false;
    // The flag passed as true selects the base level alone with nearest filtering, in place of the
    // linear default.
    core::Ref<FakeTexture> texture = new FakeTexture(nullptr, true);
    EXPECT_EQ(texture->levelFilter, Texture2D::FILTER_BASE_LEVEL);
    EXPECT_EQ(texture->imageFilter, Texture2D::FILTER_NEAREST);
    core::Ref<Image2D> restorable = new Image2D(Image2D::RGBA, 4, 4, core::String("t.png"));
    texture->setImage(restorable);
    EXPECT_NE(restorable->pixels, nullptr);
    texture->setImage(nullptr);
    EXPECT_EQ(texture->image, restorable);
}

TEST_F(Texture2DTest, ReferencesAreTheImage) {
    core::Ref<FakeTexture> texture = new FakeTexture();
    // A null list is allowed when only the count is wanted.
    EXPECT_EQ(texture->getReferences(nullptr), 0);
    texture->setImage(new Image2D(Image2D::RGBA, 1, 1));
    core::Vector<render::Object3D*> list;
    EXPECT_EQ(texture->getReferences(&list), 1);
    EXPECT_EQ(list[0], texture->image);
}

} // namespace
