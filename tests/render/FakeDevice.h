/*
 * Lets tests check buffer and texture traffic without a graphics device. The three buffer
 * overrides append to one log in call order, with a private copy of the bytes sent, while the
 * remaining device slots do nothing or return a fixed value. The texture class keeps a pointer to
 * the last uploaded pixels and a counter instead of a log. The fixture creates the device once the
 * engine is up and lets it go before the engine is torn down.
 */
#pragma once

#include "core/Ref.h"
#include "render/Graphics3D.h"
#include "render/Texture2D.h"
#include "support/EngineFixture.h"

#include <string>
#include <vector>

namespace movra_test {

// A renderer whose device-buffer slots record what they are asked to do.
class FakeDevice : public render::Graphics3D {
public:
    struct Call {
        std::string op; // "create", "update" or "delete"
        int type;
        int name;
        int offset;
        int bytes;
        std::vector<unsigned char> data; // the bytes sent
    };

    render::DeviceBuffer createBuffer(int bufferType, const void* data, int bytes) override {
        render::DeviceBuffer record;
        // Names count up from 1 and are not reused after a delete, so a name in the log identifies
        // one creation.
        record.name = nextName++;
        record.type = bufferType;
        record.bytes = bytes;
        calls.push_back({"create", bufferType, record.name, 0, bytes, copy(data, 0, bytes)});
        return record;
    }
    // The data pointer is the start of the whole array, not of the changed part: offset 8 with 4
    // bytes logs source bytes 8 to 11.
    void updateBuffer(render::DeviceBuffer* buffer, int offset, const void* data, int bytes) override {
        ++buffer->updates;
        calls.push_back({"update", buffer->type, buffer->name, offset, bytes, copy(data, offset, bytes)});
    }
    void deleteBuffer(render::DeviceBuffer* buffer) override {
        // Logged before the reset below, which overwrites the type and name.
        calls.push_back({"delete", buffer->type, buffer->name, 0, 0, {}});
        *buffer = render::DeviceBuffer();
    }

    int count(const std::string& op) const {
        int n = 0;
        for (const Call& call : calls)
            n += call.op == op;
        return n;
    }

    std::vector<Call> calls;
    int nextName = 1;

    void setDepthRange(float, float) override {}
    void reserved2(int) override {}
    render::Texture2D* createNewTexture(bool, int, int, int) override { return nullptr; }
    int reserved4() override { return 0; }
    int reserved5(int, int, int) override { return 0; }
    void configClass(HAL::Display*, framework::RendererSettings*) override {}
    void swapBuffers() override {}
    void makeCurrent() override {}
    void createContext() override {}
    void destroyContext() override {}
    void clearBuffers(unsigned int, bool, bool) override {}
    void render(render::VertexBuffer*, render::IndexBuffer*, render::Appearance*, const slm::mat4*,
                int) override {}
    void beginFrame() override {}
    void resolveTarget() override {}
    bool applyLight(render::LightConfig*) override { return false; }
    void loadProjection() override {}
    void applyViewport(int, int, int, int) override {}
    bool setSwapInterval(int) override { return true; }
    void queryCapabilities() override {}
    void initState() override {}
    void copyFramebufferToTexture(unsigned int, int, int, int) override {}

private:
    // Copies the bytes because the caller may change or free its memory before the test looks at
    // the log. Null data or a size of zero or less gives an empty vector.
    static std::vector<unsigned char> copy(const void* data, int offset, int bytes) {
        if (!data || bytes <= 0)
            return {};
        const unsigned char* start = static_cast<const unsigned char*>(data) + offset;
        return std::vector<unsigned char>(start, start + bytes);
    }
};

// A device texture that only records its uploads. Its duplicate is made the
// way the back end makes one: a new texture given a duplicate of the image.
class FakeTexture : public render::Texture2D {
public:
    explicit FakeTexture(render::Graphics3D* owner = nullptr, bool noMipmaps = false)
        : Texture2D(owner, noMipmaps) {}

    // Needs an image to be set, since the image is duplicated too and the two textures do not
    // share one.
    render::Object3D* duplicate() const override {
        FakeTexture* copy = new ("FakeTexture::duplicate", __LINE__) FakeTexture(graphics, noMipmaps);
        copy->setImage(static_cast<render::Image2D*>(image->duplicate()));
        return copy;
    }
    void updateRegion(render::Image2D*, int, int) override {}
    // A null image still counts as an upload and clears the pixel pointer, but the last format
    // stays.
    void upload(render::Image2D* newImage) override {
        image = newImage;
        format = newImage ? newImage->format : format;
        uploadedPixels = newImage ? newImage->getPixels() : nullptr;
        ++uploads;
    }
    void releaseGLName(bool) override {}

    // Borrowed from the image, so it is good only as long as the image keeps its pixels.
    unsigned char* uploadedPixels = nullptr;
    int uploads = 0;
};

// An engine fixture with a fake device as the engine's renderer.
class DeviceTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        device = new FakeDevice();
        device->settings.setDefaults();
    }
    void TearDown() override {
        // Must come before the reference is dropped, as the engine also refers to its renderer.
        device->releaseDefaultObjects();
        device = nullptr;
        EngineFixture::TearDown();
    }
    core::Ref<FakeDevice> device;
};

} // namespace movra_test
