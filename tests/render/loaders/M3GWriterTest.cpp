/*
 * Checks the M3G writer against the loader, and the writer's raw bytes against expected layouts.
 * Two helpers carry this: roundTrip writes a whole file from a root object and loads it again,
 * while writeRecords runs one object's write operation over an object table filled by hand and
 * returns its bytes. The first suits checks of values and sharing, the second checks of offsets,
 * defaults and warnings. The remaining tests convert single fields through getFromClass, compare a
 * rewritten scene byte for byte, or expect an exception with an exact message.
 */
#include "core/DataIO.h"
#include "core/HashTable.h"
#include "core/MemoryStream.h"
#include "core/Ref.h"
#include "core/String.h"
#include "core/Vector.h"
#include "headless/HeadlessEngine.h"
#include "m3g/M3GFileWriter.h"
#include "render/AnimationController.h"
#include "render/AnimationTrack.h"
#include "render/Appearance.h"
#include "render/Background.h"
#include "render/Camera.h"
#include "render/CompositingMode.h"
#include "render/Fog.h"
#include "render/Group.h"
#include "render/Image2D.h"
#include "render/KeyframeSequence.h"
#include "render/Light.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MorphingMesh.h"
#include "render/PolygonMode.h"
#include "render/SkinnedMesh.h"
#include "render/Sprite3D.h"
#include "render/Texture2D.h"
#include "render/TriangleListArray.h"
#include "render/TriangleStripArray.h"
#include "render/VertexArray.h"
#include "render/VertexBuffer.h"
#include "render/World.h"
#include "render/loaders/Loader.h"
#include "render/loaders/M3G_Loader.h"
#include "render/loaders/M3G_Serialize.h"
#include "support/IOExceptionText.h"
#include "support/LogCapture.h"
#include "support/SampleScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using core::Ref;
using m3g::M3GFileWriter;
using movra_test::ioMessage;
using movra_test::ioText;
using render::M3G_Loader;

typedef std::vector<unsigned char> Bytes;

// The engine member gives each test its own graphics object, which the loader, the vertex buffers
// and the textures here are built with.
class M3GWriterTest : public ::testing::Test {
protected:
    render::Graphics3D* graphics() { return engine.getGraphics(); }

    // The file's first root, of the expected class.
    template <class T> Ref<T> roundTrip(render::Object3D* root, bool compress = false) {
        // The write starts at the root and takes in what it references, so callers pass one object
        // and need not list its textures, sequences or children.
        Bytes file = M3GFileWriter::write(root, compress);
        Ref<core::MemoryStream> stream =
            new core::MemoryStream(file.data(), static_cast<int>(file.size()), false);
        core::Vector<Ref<render::Object3D>> roots;
        render::Loader::loadStream(stream, core::String(), graphics(), roots);
        // EXPECT is used because ASSERT macros return without a value and so cannot stand in a
        // function that returns one. On failure the result is a null Ref, which callers test
        // before they use it.
        EXPECT_EQ(1, roots.size);
        T* typed = roots.size > 0 ? dynamic_cast<T*>(roots[0].get()) : nullptr;
        EXPECT_NE(nullptr, typed);
        return Ref<T>(typed);
    }

    // The records the object's write operation writes, with the given objects
    // in the table from index 2 on.
    Bytes writeRecords(render::Object3D* object, const std::vector<render::Object3D*>& table = {}) {
        Ref<M3G_Loader> loader = new M3G_Loader(graphics());
        // The table is emptied and then started with two null entries, because file indices 0 and
        // 1 are taken: 0 stands for a null reference and 1 for the file header. The first object
        // of the argument therefore gets index 2, the second 3, and so on.
        loader->objects.resize(0);
        for (int i = 0; i < 2; ++i)
            loader->objects.push_back(Ref<render::Object3D>());
        for (render::Object3D* entry : table)
            loader->objects.push_back(Ref<render::Object3D>(entry));
        // Runs parallel to the object table, so it is sized after the last entry has been added.
        loader->referenced.resize(loader->objects.size, false);
        Ref<core::MemoryStream> out = new core::MemoryStream();
        loader->stream = new core::DataIO(out, 0);
        int type = M3GFileWriter::getObjectType(object);
        EXPECT_NE(0, type);
        // The type number selects the row of the operation table. A row may have no write
        // operation, and then nothing is written and the result is empty.
        M3G_Loader::WriteOperation write = M3G_Loader::objectTypes[type].write;
        if (write)
            (loader.get()->*write)(object);
        // What the DataIO accounts for, its budget plus its byte count, has to match what reached
        // the stream; a write that bypasses the counting shows up here.
        EXPECT_EQ(static_cast<unsigned int>(out->getSize()),
                  loader->stream->getBudget() + loader->stream->getByteCount());
        return Bytes(out->getData(), out->getData() + out->getSize());
    }

    // The component size is two bytes. The values lie vertex after vertex, and the vector must
    // hold vertices * components of them, since only its pointer is passed on.
    static Ref<render::VertexArray> shorts(int vertices, int components, const std::vector<short>& values) {
        Ref<render::VertexArray> array = new render::VertexArray(vertices, components, 2, 0);
        array->set(vertices, values.data());
        return array;
    }
    static Ref<render::Image2D> rgbImage(int width, int height) {
        std::vector<unsigned char> pixels(static_cast<size_t>(width * height * 3));
        // The pattern gives neighbouring bytes different values, so shifted or swapped channels
        // are noticed. It wraps at a byte: i = 24 gives 265, stored as 9.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<unsigned char>(i * 11 + 1);
        return new render::Image2D(render::Image2D::RGB, width, height, pixels.data());
    }
    // The texture starts with size 0 by 0 and takes its image afterwards. Without an image the
    // writer refuses it, as one of the refusal cases shows.
    Ref<render::Texture2D> texture(render::Image2D* image) {
        Ref<render::Texture2D> made = graphics()->createNewTexture(false, render::Image2D::RGBA, 0, 0);
        made->setImage(image);
        return made;
    }
    // A one-triangle mesh with an appearance, ready to write.
    Ref<render::Mesh> triangle() {
        Ref<render::VertexBuffer> vertices = new render::VertexBuffer(graphics(), 0);
        vertices->setPositions(shorts(3, 3, {0, 0, 0, 1, 0, 0, 0, 1, 0}), 1.0f, nullptr);
        unsigned short indices[3] = {0, 1, 2};
        Ref<render::Mesh> mesh = new render::Mesh(vertices, new render::TriangleListArray(3, indices, 0));
        // The appearance is needed even though it is empty: the writer rejects a mesh that has a
        // submesh without one.
        mesh->setAppearance(0, new render::Appearance());
        return mesh;
    }

    headless::HeadlessEngine engine;
};

// Flattens an array through getVertex, so two arrays can be compared by their values, vertex by
// vertex, without regard to how each one stores them.
std::vector<float> vertexValues(render::VertexArray* array) {
    std::vector<float> out;
    for (int v = 0; v < array->getVertexCount(); ++v) {
        const core::Vector<float>& vertex = array->getVertex(v);
        for (int c = 0; c < vertex.size; ++c)
            out.push_back(vertex[c]);
    }
    return out;
}

std::vector<int> triangles(render::IndexBuffer* buffer) {
    // The cast gives null for a strip array, which is then converted to a list. Strips and lists
    // thus become the same kind of index triples, and comparing them also checks triangle order
    // and winding.
    core::Ref<render::TriangleListArray> list = dynamic_cast<render::TriangleListArray*>(buffer);
    if (!list)
        list = render::TriangleListArray::convertTriangleStripArrayToTriangleListArray(buffer);
    return std::vector<int>(list->indices.data, list->indices.data + list->indices.size);
}

// Compares floats by bit pattern. Plain equality would treat -0.0 and +0.0 as the same, and memcpy
// reads the bits without breaking the aliasing rules.
unsigned int floatBits(float value) {
    unsigned int bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// --- Per-class round trips -------------------------------------------------

TEST_F(M3GWriterTest, Object3DPartsComeBack) {
    Ref<render::Material> material = new render::Material();
    material->setUserID(-77);
    material->setName(core::String("shiny"));
    // No table is created here: the material must already hold one at this point, and the
    // assertion stops the test if it does not.
    render::Object3D::UserParameters* table =
        dynamic_cast<render::Object3D::UserParameters*>(material->getUserObject());
    ASSERT_NE(nullptr, table);
    core::Vector<char> extra;
    // A zero byte in the middle and 0xFF at the end show that the value is kept by its length and
    // not as a terminated string: all three bytes have to return.
    for (char c : {'\x01', '\x00', '\xFF'})
        extra.push_back(c);
    table->insert(9, extra);
    Ref<render::KeyframeSequence> sequence =
        new render::KeyframeSequence(1, 3, render::KeyframeSequence::STEP);
    float rgb[3] = {1.0f, 0.5f, 0.25f};
    sequence->setKeyframe(0, 0, rgb);
    // A sequence whose duration is left unset is refused by the writer, so even this single key at
    // time 0 needs one.
    sequence->duration = 10;
    // Both tracks use the same sequence. After loading they must again point to one object, which
    // shows that the file holds it once and refers to it by index.
    material->addAnimationTrack(
        new render::AnimationTrack(nullptr, sequence, render::AnimationTrack::DIFFUSE_COLOR));
    material->addAnimationTrack(
        new render::AnimationTrack(nullptr, sequence, render::AnimationTrack::AMBIENT_COLOR));

    Ref<render::Material> loaded = roundTrip<render::Material>(material);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(-77, loaded->getUserID());
    EXPECT_EQ(std::string("shiny"), loaded->getName().c_str());
    render::Object3D::UserParameters* loadedTable =
        dynamic_cast<render::Object3D::UserParameters*>(loaded->getUserObject());
    ASSERT_NE(nullptr, loadedTable);
    core::Vector<char> value;
    ASSERT_TRUE(loadedTable->find(9, value));
    ASSERT_EQ(3, value.size);
    EXPECT_EQ('\xFF', value[2]);
    ASSERT_EQ(2, loaded->getAnimationTrackCount());
    EXPECT_EQ(render::AnimationTrack::DIFFUSE_COLOR, loaded->getAnimationTrack(0)->property);
    EXPECT_EQ(render::AnimationTrack::AMBIENT_COLOR, loaded->getAnimationTrack(1)->property);
    EXPECT_EQ(loaded->getAnimationTrack(0)->sequence.get(), loaded->getAnimationTrack(1)->sequence.get());
}

TEST_F(M3GWriterTest, AUserObjectOfAnotherTypeIsLeftOutWithAWarning) {
    Ref<render::Material> material = new render::Material();
    material->setUserObject(new render::Material());
    movra_test::LogCapture log;
    Bytes records = writeRecords(material);
    // The foreign object costs a warning and not an exception, so the rest of the record is still
    // written. In the 12-byte record the track count starts at byte 4 and the parameter count at
    // byte 8, low byte first; both must be zero.
    EXPECT_NE(
        std::string::npos,
        log.text().find("Parse warning: \"user parameters with different type than \"core::HashTable<int, "
                        "core::Vector<char> >*\" will be not saved.\""))
        << log.text();
    // User ID, no tracks, no parameters.
    EXPECT_EQ(0u, records[4] | records[5] | records[8] | records[9]);
}

TEST_F(M3GWriterTest, TransformsAndNodeFieldsComeBack) {
    Ref<render::Group> group = new render::Group();
    group->setTranslation(1.5f, -2.0f, 3.25f);
    group->setScale(2.0f, 0.5f, 1.0f);
    group->setOrientation(90.0f, 0.0f, 1.0f, 0.0f);
    // Entries 12 and 1 are set while their mirror entries 3 and 4 stay zero, so a transposition on
    // just one side, reading or writing, changes the compared matrix.
    slm::mat4 general(1.0f);
    general[12] = 7.0f;
    general[1] = 0.5f;
    group->setTransform(general);
    group->renderingEnabled = false;
    group->pickingEnabled = false;
    group->scope = 0x1234;
    group->alphaFactor = 0.5f;
    Ref<render::Light> child = new render::Light();
    group->addChild(child);
    group->addChild(new render::Group());

    Ref<render::Group> loaded = roundTrip<render::Group>(group);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(1.5f, loaded->translation.x);
    EXPECT_EQ(3.25f, loaded->translation.z);
    EXPECT_EQ(0.5f, loaded->scale.y);
    // The file holds the orientation as an angle and an axis, while the node holds a quaternion.
    // The conversion both ways may lose the last bits, hence a tolerance here and exact equality
    // for translation and scale.
    EXPECT_NEAR(group->orientation.y, loaded->orientation.y, 1e-6f);
    EXPECT_NEAR(group->orientation.w, loaded->orientation.w, 1e-6f);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(general[i], loaded->transform[i]) << i;
    EXPECT_FALSE(loaded->renderingEnabled);
    EXPECT_FALSE(loaded->pickingEnabled);
    EXPECT_EQ(0x1234, loaded->scope);
    // The alpha factor is cut down to a byte: 0.5 * 255 = 127.5 becomes 127, and reading divides
    // by 255 again, so 0.5 itself does not come back.
    EXPECT_EQ(127.0f / 255.0f, loaded->alphaFactor);
    ASSERT_EQ(2, loaded->getChildCount());
    EXPECT_NE(nullptr, dynamic_cast<render::Light*>(loaded->getChild(0)));
}

// Covers perspective, parallel and generic. An orthographic camera has no form in the file and
// appears among the refusals below.
TEST_F(M3GWriterTest, CamerasOfEachWritableProjectionComeBack) {
    Ref<render::Camera> perspective = new render::Camera();
    perspective->setPerspective(45.0f, 1.5f, 0.25f, 300.0f);
    Ref<render::Camera> loaded = roundTrip<render::Camera>(perspective);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(render::Camera::PERSPECTIVE, loaded->projectionType);
    EXPECT_EQ(45.0f, loaded->fovy);
    EXPECT_EQ(1.5f, loaded->aspectRatio);
    EXPECT_EQ(0.25f, loaded->nearPlane);
    EXPECT_EQ(300.0f, loaded->farPlane);

    Ref<render::Camera> parallel = new render::Camera();
    parallel->setParallel(10.0f, 2.0f, 1.0f, 20.0f);
    loaded = roundTrip<render::Camera>(parallel);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(render::Camera::PARALLEL, loaded->projectionType);
    // For a parallel camera the fovy field carries the first argument of setParallel, the height
    // of the view, and not an angle.
    EXPECT_EQ(10.0f, loaded->fovy);

    Ref<render::Camera> generic = new render::Camera();
    // Sixteen different numbers, so that an entry landing in a wrong place is seen. The loaded
    // matrix is compared with the one the camera stored, which leaves its internal layout open.
    float rows[16];
    for (int i = 0; i < 16; ++i)
        rows[i] = static_cast<float>(i + 1);
    generic->setGeneric(rows);
    loaded = roundTrip<render::Camera>(generic);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(render::Camera::GENERIC, loaded->projectionType);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(generic->generic[i], loaded->generic[i]) << i;
}

TEST_F(M3GWriterTest, LightsComeBack) {
    Ref<render::Light> light = new render::Light();
    light->mode = render::Light::SPOT;
    // The light record has three bytes for the colour, so the top byte is zero here; any other
    // value there would not return.
    light->color = 0x00A1B2C3;
    light->intensity = 2.5f;
    light->constantAttenuation = 0.5f;
    light->linearAttenuation = 0.25f;
    light->quadraticAttenuation = 0.125f;
    light->spotAngle = 30.0f;
    light->spotExponent = 4.0f;
    Ref<render::Light> loaded = roundTrip<render::Light>(light);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(render::Light::SPOT, loaded->mode);
    EXPECT_EQ(0x00A1B2C3u, loaded->color);
    EXPECT_EQ(2.5f, loaded->intensity);
    EXPECT_EQ(0.5f, loaded->constantAttenuation);
    EXPECT_EQ(0.25f, loaded->linearAttenuation);
    EXPECT_EQ(0.125f, loaded->quadraticAttenuation);
    EXPECT_EQ(30.0f, loaded->spotAngle);
    EXPECT_EQ(4.0f, loaded->spotExponent);
}

TEST_F(M3GWriterTest, WorldsKeepTheirCameraAndBackground) {
    Ref<render::World> world = new render::World();
    Ref<render::Camera> camera = new render::Camera();
    camera->setPerspective(60.0f, 1.0f, 1.0f, 10.0f);
    world->addChild(camera);
    // The camera is both a child and the active camera. The loaded world must show the same
    // identity, one object reached by two references, and not two equal cameras.
    world->activeCamera = camera;
    Ref<render::Background> background = new render::Background();
    background->color = 0x11223344;
    background->imageModeX = render::Background::REPEAT;
    background->colorClearEnabled = false;
    // The crop size is not assigned in this test, yet the loaded background must have the 4 by 2
    // of this image.
    background->setImage(rgbImage(4, 2));
    background->cropX = 0;
    world->background = background;

    Ref<render::World> loaded = roundTrip<render::World>(world);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(1, loaded->getChildCount());
    EXPECT_EQ(loaded->getChild(0), loaded->activeCamera.get());
    ASSERT_TRUE(loaded->background);
    EXPECT_EQ(0x11223344u, loaded->background->color);
    EXPECT_EQ(render::Background::REPEAT, loaded->background->imageModeX);
    // The Y mode and the depth clear flag are left at their defaults, next to an X mode and a
    // colour clear flag that are changed. Fields swapped within such a pair would therefore be
    // noticed.
    EXPECT_EQ(render::Background::BORDER, loaded->background->imageModeY);
    EXPECT_FALSE(loaded->background->colorClearEnabled);
    EXPECT_TRUE(loaded->background->depthClearEnabled);
    EXPECT_EQ(4, loaded->background->cropWidth);
    EXPECT_EQ(2, loaded->background->cropHeight);
    ASSERT_TRUE(loaded->background->image);
    // 4 * 2 pixels of three bytes each make 24.
    EXPECT_EQ(0, std::memcmp(background->image->pixels, loaded->background->image->pixels, 24));
}

TEST_F(M3GWriterTest, AppearancePartsAndTextureSlotsComeBack) {
    Ref<render::Appearance> appearance = new render::Appearance();
    // The lowest layer the writer accepts; -64 is refused further down.
    appearance->layer = -63;
    Ref<render::CompositingMode> compositing = new render::CompositingMode();
    compositing->blending = render::CompositingMode::MODULATE_X2;
    // A quarter is 64/256, which the threshold byte holds exactly, so exact equality can be
    // expected after loading.
    compositing->alphaThreshold = 0.25f;
    compositing->depthTest = false;
    compositing->colorWrite = false;
    compositing->depthOffsetFactor = -1.0f;
    compositing->depthOffsetUnits = 3.0f;
    appearance->compositingMode = compositing;
    Ref<render::Fog> fog = new render::Fog();
    fog->mode = render::Fog::EXPONENTIAL;
    fog->density = 0.75f;
    fog->color = 0x00010203;
    appearance->fog = fog;
    Ref<render::PolygonMode> polygons = new render::PolygonMode();
    polygons->culling = render::PolygonMode::CULL_FRONT;
    polygons->localCameraLighting = true;
    appearance->polygonMode = polygons;
    Ref<render::Material> material = new render::Material();
    material->ambientColor = 0xFF102030; // the alpha of the ambient colour is not kept
    material->diffuseColor = 0x40506070;
    material->emissiveColor = 0x00808080;
    material->specularColor = 0x00090A0B;
    material->shininess = 32.0f;
    appearance->material = material;
    Ref<render::Texture2D> first = texture(rgbImage(4, 4));
    first->wrappingT = render::Texture2D::WRAP_CLAMP;
    first->blending = render::Texture2D::FUNC_DECAL;
    first->blendColor = 0x00ABCDEF;
    first->levelFilter = render::Texture2D::FILTER_NEAREST;
    first->imageFilter = render::Texture2D::FILTER_NEAREST;
    Ref<render::Texture2D> third = texture(rgbImage(2, 2));
    // Unit 1 stays empty on purpose. A writer that packed the textures together would move the
    // third texture to unit 1.
    appearance->setTexture(0, first);
    appearance->setTexture(2, third);

    Ref<render::Appearance> loaded = roundTrip<render::Appearance>(appearance);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(-63, loaded->layer);
    ASSERT_TRUE(loaded->compositingMode);
    EXPECT_EQ(render::CompositingMode::MODULATE_X2, loaded->compositingMode->blending);
    EXPECT_EQ(0.25f, loaded->compositingMode->alphaThreshold);
    EXPECT_FALSE(loaded->compositingMode->depthTest);
    EXPECT_TRUE(loaded->compositingMode->depthWrite);
    EXPECT_FALSE(loaded->compositingMode->colorWrite);
    EXPECT_EQ(-1.0f, loaded->compositingMode->depthOffsetFactor);
    EXPECT_EQ(3.0f, loaded->compositingMode->depthOffsetUnits);
    ASSERT_TRUE(loaded->fog);
    EXPECT_EQ(render::Fog::EXPONENTIAL, loaded->fog->mode);
    EXPECT_EQ(0.75f, loaded->fog->density);
    EXPECT_EQ(0x00010203u, loaded->fog->color);
    ASSERT_TRUE(loaded->polygonMode);
    EXPECT_EQ(render::PolygonMode::CULL_FRONT, loaded->polygonMode->culling);
    EXPECT_TRUE(loaded->polygonMode->localCameraLighting);
    EXPECT_FALSE(loaded->polygonMode->twoSidedLighting);
    ASSERT_TRUE(loaded->material);
    EXPECT_EQ(0x00102030u, loaded->material->ambientColor);
    EXPECT_EQ(0x40506070u, loaded->material->diffuseColor);
    EXPECT_EQ(0x00808080u, loaded->material->emissiveColor);
    EXPECT_EQ(0x00090A0Bu, loaded->material->specularColor);
    EXPECT_EQ(32.0f, loaded->material->shininess);
    // Slots 0 and 2 stay slots 0 and 2.
    ASSERT_EQ(3, loaded->textures.size);
    ASSERT_TRUE(loaded->textures[0]);
    EXPECT_FALSE(loaded->textures[1]);
    ASSERT_TRUE(loaded->textures[2]);
    EXPECT_EQ(4, loaded->textures[0]->width);
    EXPECT_EQ(2, loaded->textures[2]->width);
    EXPECT_EQ(render::Texture2D::WRAP_CLAMP, loaded->textures[0]->wrappingT);
    EXPECT_EQ(render::Texture2D::WRAP_REPEAT, loaded->textures[0]->wrappingS);
    EXPECT_EQ(render::Texture2D::FUNC_DECAL, loaded->textures[0]->blending);
    EXPECT_EQ(0x00ABCDEFu, loaded->textures[0]->blendColor);
    EXPECT_EQ(render::Texture2D::FILTER_NEAREST, loaded->textures[0]->levelFilter);
    // The second texture was left untouched, so its linear filter shows that the settings of the
    // first have not spread to it.
    EXPECT_EQ(render::Texture2D::FILTER_LINEAR, loaded->textures[2]->levelFilter);
    EXPECT_EQ(0, std::memcmp(first->image->pixels, loaded->textures[0]->image->pixels, 48));
}

TEST_F(M3GWriterTest, AnAppearanceWritesEveryUnitUpToTheLastTextureWithZeroForEmptyOnes) {
    Ref<render::Texture2D> only = texture(rgbImage(1, 1));
    Ref<render::Appearance> appearance = new render::Appearance();
    appearance->setTexture(1, only);
    appearance->textures.resize(4); // empty units after the last texture are not written
    // The image gets index 2 and the texture index 3. The image is in the table only to hold that
    // place; the appearance refers to the texture.
    Bytes records = writeRecords(appearance, {only->image.get(), only.get()});
    // Object3D record (12 bytes), layer and four indices, then the texture array.
    ASSERT_EQ(12u + 17u + 4u + 8u, records.size());
    // The array starts at byte 12 + 17 = 29 with its count, followed by four bytes for each unit:
    // unit 0 at 33 holds index 0 for empty, unit 1 at 37 holds the texture's index 3. The count is
    // 2 although the vector has four entries.
    EXPECT_EQ(2u, records[29]);
    EXPECT_EQ(0u, records[33]);
    EXPECT_EQ(3u, records[37]);
}

// Here only the linear mode makes the round trip, and it is the mode a new Fog has, since the test
// never sets it. The exponential one goes through the appearance test above.
TEST_F(M3GWriterTest, FogsOfBothModesComeBack) {
    Ref<render::Fog> linear = new render::Fog();
    linear->nearDistance = 2.0f;
    linear->farDistance = 9.0f;
    Ref<render::Fog> loaded = roundTrip<render::Fog>(linear);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(render::Fog::LINEAR, loaded->mode);
    EXPECT_EQ(2.0f, loaded->nearDistance);
    EXPECT_EQ(9.0f, loaded->farDistance);
}

TEST_F(M3GWriterTest, ImagesAreWrittenAsTheirPixels) {
    // Built without pixel data and filled in afterwards. Once loaded, the same image is immutable,
    // because the writer stores it together with its pixels.
    Ref<render::Image2D> rgba = new render::Image2D(render::Image2D::RGBA, 2, 2);
    for (int i = 0; i < 16; ++i)
        rgba->pixels[i] = static_cast<unsigned char>(200 - i);
    Ref<render::Image2D> loaded = roundTrip<render::Image2D>(rgba);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(render::Image2D::RGBA, loaded->format);
    EXPECT_FALSE(loaded->isMutable);
    EXPECT_EQ(0, std::memcmp(rgba->pixels, loaded->pixels, 16));

    // Palettised: held expanded, written as the expanded pixels without a palette.
    unsigned char palette[6] = {1, 2, 3, 4, 5, 6};
    unsigned char indices[4] = {1, 0, 0, 1};
    Ref<render::Image2D> indexed = new render::Image2D(render::Image2D::RGB, 2, 2, indices, palette, 6);
    Bytes records = writeRecords(indexed);
    // After the 12 bytes common to all objects come format, mutable flag, width and height (1 + 1
    // + 4 + 4 = 10), the palette length, the pixel length and 2 * 2 * 3 = 12 pixel bytes.
    ASSERT_EQ(12u + 10u + 4u + 4u + 12u, records.size());
    EXPECT_EQ(0u, records[22] | records[23] | records[24] | records[25]); // empty palette
    EXPECT_EQ(12u, records[26]);
    // Pixels begin at byte 30. The palette holds the colours 1,2,3 and 4,5,6, and the indices 1,
    // 0, 0, 1 expand to second, first, first, second.
    EXPECT_EQ(Bytes({4, 5, 6, 1, 2, 3, 1, 2, 3, 4, 5, 6}), Bytes(records.begin() + 30, records.end()));
}

// Twelve bytes, just enough for a 2 by 2 RGB image.
const unsigned char FILE_PIXELS[12] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2};

// Stands in for the decoder of image files and ignores the name. It copies into image->pixels, so
// that memory must be allocated before the decoder is called.
void decodeFromFile(const core::String&, render::Image2D* image) {
    std::memcpy(image->pixels, FILE_PIXELS, 12);
}

TEST_F(M3GWriterTest, AnImageWhosePixelsLiveInItsFileIsDecodedForWriting) {
    // The decoder is a static member and so shared with the other tests in this program. It is
    // kept here and put back once the records are written.
    render::Image2D::PixelDecoder saved = render::Image2D::pixelDecoder;
    render::Image2D::pixelDecoder = &decodeFromFile;
    Ref<render::Image2D> restorable =
        new render::Image2D(render::Image2D::RGB, 2, 2, core::String("pic.png"));
    // An image made from a file name holds no pixels yet; without this the test would not reach
    // the decoder at all.
    ASSERT_EQ(nullptr, restorable->pixels);
    Bytes records;
    // The macro catches whatever is thrown, so the statement that puts the old decoder back still
    // runs. The records are declared outside because they are checked after that.
    EXPECT_NO_THROW(records = writeRecords(restorable));
    render::Image2D::pixelDecoder = saved;
    ASSERT_EQ(12u + 10u + 4u + 4u + 12u, records.size());
    EXPECT_EQ(Bytes(FILE_PIXELS, FILE_PIXELS + 12), Bytes(records.begin() + 30, records.end()));
}

TEST_F(M3GWriterTest, IndexBuffersComeBackWithTheirTriangles) {
    unsigned short listIndices[9] = {0, 1, 2, 2, 1, 3, 4, 5, 6};
    Ref<render::TriangleListArray> list = new render::TriangleListArray(9, listIndices, 0);
    Ref<render::TriangleListArray> loaded = roundTrip<render::TriangleListArray>(list);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(triangles(list), triangles(loaded));

    // The two lengths add up to the 8 indices: the strip of five gives three triangles and the
    // strip of three gives one.
    int lengths[2] = {5, 3};
    unsigned short stripIndices[8] = {0, 1, 2, 3, 4, 7, 8, 9};
    Ref<render::TriangleStripArray> strips = new render::TriangleStripArray(2, lengths, stripIndices, 8, 0);
    // Strips do not return as strips. The loader is expected to build a triangle list, so the
    // comparison is between triangles and not between stored indices.
    loaded = roundTrip<render::TriangleListArray>(strips);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(triangles(strips), triangles(loaded));
}

TEST_F(M3GWriterTest, VertexArraysAndBuffersComeBackWithTheirUnits) {
    Ref<render::VertexBuffer> buffer = new render::VertexBuffer(graphics(), 0);
    float bias[3] = {1.0f, 2.0f, 3.0f};
    // The values include both limits of a short. Scale and bias are stored beside the array and
    // not worked into it, so the raw values can be compared exactly.
    buffer->setPositions(shorts(3, 3, {-5, 0, 5, 100, -100, 7, 32767, -32768, 0}), 0.5f, bias);
    buffer->setNormals(shorts(3, 3, {0, 0, 127, 0, 127, 0, 127, 0, 0}));
    Ref<render::VertexArray> colors = new render::VertexArray(3, 4, 1, 0);
    // Includes -128, -1 and 127, so a wrong sign or a lost bit in one-byte components is noticed.
    const char colorBytes[12] = {1, 2, 3, 4, 5, 6, 7, 8, -1, -128, 127, 0};
    colors->set(3, colorBytes);
    buffer->setColors(colors);
    float uvBias[3] = {0.5f, 0.25f, 0.0f};
    buffer->setTexCoords(2, shorts(3, 2, {1, 2, 3, 4, 5, 6}), 0.125f, uvBias);
    buffer->setDefaultColor(0x80FF4020);

    Ref<render::VertexBuffer> loaded = roundTrip<render::VertexBuffer>(buffer);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(0x80FF4020u, loaded->defaultColor);
    EXPECT_EQ(0.5f, loaded->positionScale);
    EXPECT_EQ(3.0f, loaded->positionBias[2]);
    ASSERT_TRUE(loaded->positions);
    EXPECT_EQ(vertexValues(buffer->positions), vertexValues(loaded->positions));
    ASSERT_TRUE(loaded->normals);
    EXPECT_EQ(vertexValues(buffer->normals), vertexValues(loaded->normals));
    ASSERT_TRUE(loaded->colors);
    EXPECT_EQ(1, loaded->colors->componentSize);
    EXPECT_EQ(std::vector<char>(colorBytes, colorBytes + 12),
              std::vector<char>(loaded->colors->byteData.data, loaded->colors->byteData.data + 12));
    // Unit 2 stays unit 2; units 0 and 1 stay empty.
    ASSERT_EQ(3, loaded->texCoords.size);
    // An empty unit may be a null entry or an entry without an array; the check accepts both.
    for (int unit = 0; unit < 2; ++unit)
        EXPECT_FALSE(loaded->texCoords[unit] && loaded->texCoords[unit]->array) << unit;
    ASSERT_TRUE(loaded->texCoords[2] && loaded->texCoords[2]->array);
    EXPECT_EQ(0.125f, loaded->texCoords[2]->scale);
    EXPECT_EQ(0.25f, loaded->texCoords[2]->bias[1]);
    EXPECT_EQ(vertexValues(buffer->texCoords[2]->array), vertexValues(loaded->texCoords[2]->array));
}

TEST_F(M3GWriterTest, MeshesComeBackWithTheirSubmeshes) {
    Ref<render::Mesh> mesh = triangle();
    // The same three vertices in reverse order, and layer 5 for the second appearance, tell the
    // two submeshes apart, so an exchange or a repeated first submesh fails.
    unsigned short indices[3] = {2, 1, 0};
    core::Vector<Ref<render::IndexBuffer>> buffers;
    buffers.push_back(mesh->indexBuffers[0]);
    buffers.push_back(Ref<render::IndexBuffer>(new render::TriangleListArray(3, indices, 0)));
    core::Vector<Ref<render::Appearance>> appearances;
    appearances.push_back(mesh->appearances[0]);
    appearances.push_back(Ref<render::Appearance>(new render::Appearance()));
    appearances[1]->layer = 5;
    // Index buffers and appearances are matched by position in the two vectors, and both submeshes
    // use the one vertex buffer.
    Ref<render::Mesh> two = new render::Mesh(mesh->vertexBuffer, buffers, appearances);
    Ref<render::Mesh> loaded = roundTrip<render::Mesh>(two);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(2, loaded->getSubmeshCount());
    EXPECT_EQ(std::vector<int>({2, 1, 0}), triangles(loaded->getIndexBuffer(1)));
    EXPECT_EQ(5, loaded->getAppearance(1)->layer);
    EXPECT_EQ(3, loaded->getVertexBuffer()->getVertexCount());
}

TEST_F(M3GWriterTest, SkinnedMeshesKeepTheirBonesAndWeights) {
    Ref<render::VertexBuffer> vertices = new render::VertexBuffer(graphics(), 0);
    vertices->setPositions(shorts(4, 3, {0, 0, 0, 0, 10, 0, 10, 0, 0, 10, 10, 0}), 1.0f, nullptr);
    int length = 4;
    unsigned short indices[4] = {0, 1, 2, 3};
    core::Vector<Ref<render::IndexBuffer>> buffers;
    buffers.push_back(Ref<render::IndexBuffer>(new render::TriangleStripArray(1, &length, indices, 4, 0)));
    core::Vector<Ref<render::Appearance>> appearances;
    appearances.push_back(Ref<render::Appearance>(new render::Appearance()));
    Ref<render::Group> skeleton = new render::Group();
    Ref<render::Group> root = new render::Group();
    Ref<render::Group> tip = new render::Group();
    tip->setTranslation(0.0f, 10.0f, 0.0f);
    skeleton->addChild(root);
    root->addChild(tip);
    Ref<render::SkinnedMesh> mesh = new render::SkinnedMesh(vertices, buffers, appearances, skeleton);
    // The arguments after the bone are weight, first vertex and vertex count. The root thus moves
    // vertices 0 and 1 with weight 3, the tip vertices 1 to 3 with weight 5, and vertex 1 belongs
    // to both.
    mesh->addTransform(root, 3, 0, 2);
    mesh->addTransform(tip, 5, 1, 3);

    Ref<render::SkinnedMesh> loaded = roundTrip<render::SkinnedMesh>(mesh);
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(loaded->skeleton);
    ASSERT_EQ(2, loaded->bones.size);
    // The loaded bones are new objects, so they are found by their place in the tree: first child
    // of the skeleton, then first child of that. The cast relies on the root having been written
    // as a Group.
    render::Node* loadedRoot = loaded->skeleton->getChild(0);
    render::Node* loadedTip = static_cast<render::Group*>(loadedRoot)->getChild(0);
    for (auto pair : {std::make_pair(root.get(), loadedRoot), std::make_pair(tip.get(), loadedTip)}) {
        core::Vector<render::WeightData> before, after;
        // Each call fills its list and returns a count. The counts must agree before the loop
        // below indexes both lists with the size of the first.
        ASSERT_EQ(mesh->getBoneVertices(pair.first, before), loaded->getBoneVertices(pair.second, after));
        for (int i = 0; i < before.size; ++i) {
            EXPECT_EQ(before[i].weight, after[i].weight);
            EXPECT_EQ(before[i].firstVertex, after[i].firstVertex);
        }
    }
}

TEST_F(M3GWriterTest, AnimationObjectsComeBack) {
    Ref<render::KeyframeSequence> sequence =
        new render::KeyframeSequence(3, 4, render::KeyframeSequence::SLERP);
    // Unit quaternions for turns of 0, 90 and 180 degrees about the y axis.
    float values[3][4] = {{0, 0, 0, 1}, {0, 0.70710677f, 0, 0.70710677f}, {0, 1, 0, 0}};
    for (int k = 0; k < 3; ++k)
        sequence->setKeyframe(k, k * 100 + 5, values[k]);
    sequence->repeatMode = render::KeyframeSequence::LOOP;
    // The keys lie at 5, 105 and 205, so the duration reaches past the last one. The valid range
    // then leaves out the first key, to show that both of its ends are kept.
    sequence->duration = 400;
    sequence->validRangeFirst = 1;
    sequence->validRangeLast = 2;
    Ref<render::AnimationController> controller = new render::AnimationController();
    controller->speed = -1.5f;
    // Zero is the smallest weight the writer accepts. The interval below is empty, with equal
    // start and end, which also passes: only a start after the end is refused.
    controller->weight = 0.0f;
    controller->activeIntervalStart = -10;
    controller->activeIntervalEnd = -10;
    controller->referenceSequenceTime = 12.5f;
    controller->referenceWorldTime = -3;
    Ref<render::AnimationTrack> track =
        new render::AnimationTrack(controller, sequence, render::AnimationTrack::ORIENTATION);

    Ref<render::AnimationTrack> loaded = roundTrip<render::AnimationTrack>(track);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(render::AnimationTrack::ORIENTATION, loaded->property);
    ASSERT_TRUE(loaded->controller);
    EXPECT_EQ(-1.5f, loaded->controller->speed);
    EXPECT_EQ(0.0f, loaded->controller->weight);
    EXPECT_EQ(-10, loaded->controller->activeIntervalStart);
    EXPECT_EQ(-10, loaded->controller->activeIntervalEnd);
    EXPECT_EQ(12.5f, loaded->controller->referenceSequenceTime);
    EXPECT_EQ(-3, loaded->controller->referenceWorldTime);
    ASSERT_TRUE(loaded->sequence);
    render::KeyframeSequence* back = loaded->sequence;
    EXPECT_EQ(render::KeyframeSequence::SLERP, back->interpolation);
    EXPECT_EQ(render::KeyframeSequence::LOOP, back->repeatMode);
    EXPECT_EQ(400, back->duration);
    EXPECT_EQ(1, back->validRangeFirst);
    EXPECT_EQ(2, back->validRangeLast);
    ASSERT_EQ(3, back->getKeyframeCount());
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(k * 100 + 5, back->keyTimes[k].time);
        // The key values are stored as plain floats, so they must return without any rounding.
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(sequence->getKeyframeValues(k)[c], back->getKeyframeValues(k)[c]) << k << "," << c;
    }
}

// --- Encodings and mends ---------------------------------------------------

TEST_F(M3GWriterTest, FloatsAreWrittenFiniteWithNegativeZeroAsPositiveZero) {
    Ref<core::MemoryStream> out = new core::MemoryStream();
    Ref<core::DataIO> io = new core::DataIO(out, 0);
    render::M3G_serializeFloat32(*io, -0.0f);
    render::M3G_serializeFloat32(*io, 1.0f);
    render::M3G_serializeFloat32(*io, std::numeric_limits<float>::max());
    // Little-endian bytes: -0.0 loses its sign bit and becomes four zeros, 1.0 is 0x3F800000, and
    // the largest float is 0x7F7FFFFF, which is still finite and so allowed.
    EXPECT_EQ(Bytes({0, 0, 0, 0, 0, 0, 0x80, 0x3F, 0xFF, 0xFF, 0x7F, 0x7F}),
              Bytes(out->getData(), out->getData() + out->getSize()));
    EXPECT_EQ(12u, io->getByteCount());
    for (float bad : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                      std::numeric_limits<float>::quiet_NaN()})
        EXPECT_EQ(ioText("", "Invalid floating point number"),
                  ioMessage([&] { render::M3G_serializeFloat32(*io, bad); }));
    // Still the 12 bytes of the three good values, so a refused number is rejected before any part
    // of it is written.
    EXPECT_EQ(12, out->getSize());

    // A light's -0.0 attenuation reaches the file as +0.
    Ref<render::Light> light = new render::Light();
    light->linearAttenuation = -0.0f;
    Bytes records = writeRecords(light);
    // The light's own fields are the last 28 bytes. They start with the three attenuations, so the
    // linear one takes bytes 4 to 7 of them.
    size_t lightRecord = records.size() - 28;
    EXPECT_EQ(Bytes({0, 0, 0, 0}),
              Bytes(records.begin() + lightRecord + 4, records.begin() + lightRecord + 8));
    EXPECT_EQ(floatBits(1.0f), floatBits(roundTrip<render::Light>(light)->constantAttenuation));
}

TEST_F(M3GWriterTest, AlphaFactorIsTruncatedToAByteOf255ths) {
    Ref<M3G_Loader> loader = new M3G_Loader(graphics());
    struct Case {
        // Truncation and not rounding decides the first case: 0.5 * 255 = 127.5 gives 127, where
        // rounding would give 128.
        float alpha;
        int byte;
    } cases[] = {{0.5f, 127}, {1.0f, 255}, {0.0f, 0}, {0.2f, 51}};
    for (const Case& c : cases) {
        Ref<render::Group> node = new render::Group();
        node->alphaFactor = c.alpha;
        render::M3G_NodeRecord record;
        // Fills the record from the object without writing it, so the byte can be checked without
        // a stream.
        loader->getFromClass(node.get(), record);
        EXPECT_EQ(c.byte, record.alphaFactor) << c.alpha;
    }
    // Every byte survives a read and a write.
    for (int byte = 0; byte < 256; ++byte) {
        Ref<render::Group> node = new render::Group();
        // Dividing by 255 and multiplying again has to reach the whole number. A product only
        // slightly below it would be cut to the next lower byte, so all 256 values are tried.
        node->alphaFactor = static_cast<float>(byte) / 255.0f;
        render::M3G_NodeRecord record;
        loader->getFromClass(node.get(), record);
        EXPECT_EQ(byte, record.alphaFactor);
    }
}

TEST_F(M3GWriterTest, AlphaThresholdIsRoundedToAByteOf256thsSoEveryByteSurvives) {
    Ref<M3G_Loader> loader = new M3G_Loader(graphics());
    struct Case {
        // The threshold is multiplied by 256, rounded and limited to 255: 0.999 gives 255.744,
        // rounds to 256 and is held at 255, while 0.0019 gives 0.486 and becomes 0.
        float threshold;
        int byte;
    } cases[] = {{1.0f, 255}, {0.5f, 128}, {0.0f, 0}, {255.0f / 256.0f, 255}, {0.999f, 255}, {0.0019f, 0}};
    for (const Case& c : cases) {
        Ref<render::CompositingMode> mode = new render::CompositingMode();
        mode->alphaThreshold = c.threshold;
        render::M3G_CompositingModeRecord record;
        loader->getFromClass(mode.get(), record);
        EXPECT_EQ(c.byte, record.alphaThreshold) << c.threshold;
    }
    for (int byte = 0; byte < 256; ++byte) {
        Ref<render::CompositingMode> mode = new render::CompositingMode();
        mode->alphaThreshold = byte * 0.00390625f; // as the reader makes it
        render::M3G_CompositingModeRecord record;
        loader->getFromClass(mode.get(), record);
        EXPECT_EQ(byte, record.alphaThreshold);
    }
    Ref<render::CompositingMode> one = new render::CompositingMode();
    one->alphaThreshold = 1.0f;
    // The one lossy end of the range: 1.0 has no byte of its own in steps of 1/256, so it returns
    // as 255/256.
    EXPECT_EQ(255.0f / 256.0f, roundTrip<render::CompositingMode>(one)->alphaThreshold);
}

TEST_F(M3GWriterTest, ANodeWithAnAlignmentIsWrittenWithoutItsTargetsAndAWarning) {
    Ref<render::Group> node = new render::Group();
    Ref<render::Group> other = new render::Group();
    node->zTarget = render::Node::ORIGIN;
    node->zReference = other;
    movra_test::LogCapture log;
    // The reference node is in the table at index 2, so its index could be written. The zeros
    // checked below therefore come from dropping the alignment and not from a failed lookup.
    Bytes records = writeRecords(node, {other.get()});
    EXPECT_NE(std::string::npos, log.text().find("Parse warning: \"Node aligment not supported.\""))
        << log.text();
    // Object3D (12), Transformable (1 + 40 + 1 + 64), Node with alignment (8 + 10), children (4).
    ASSERT_EQ(12u + 106u + 18u + 4u, records.size());
    // Two flags, the alpha byte and four bytes of scope make the 7 bytes before the alignment
    // flag. The flag stays 1, followed by two target bytes that mean no target and two null
    // references of four bytes each.
    size_t alignment = 12 + 106 + 7;
    EXPECT_EQ(1, records[alignment]);
    EXPECT_EQ(Bytes({144, 144, 0, 0, 0, 0, 0, 0, 0, 0}),
              Bytes(records.begin() + alignment + 1, records.begin() + alignment + 11));

    Ref<render::Group> plain = new render::Group();
    // Without an alignment the node part ends after its flag, which makes it 10 bytes shorter.
    EXPECT_EQ(12u + 106u + 8u + 4u, writeRecords(plain).size());
}

TEST_F(M3GWriterTest, ASceneWrittenReadAndWrittenAgainGivesTheSameBytes) {
    Ref<render::World> world = movra_test::buildSampleScene(graphics());
    // Values that lose precision in the first write, such as an alpha factor cut to a byte, must
    // be stable from then on. Equal bytes also require the objects to be numbered in the same
    // order after loading.
    for (bool compress : {false, true}) {
        SCOPED_TRACE(compress ? "compressed" : "uncompressed");
        Bytes first = M3GFileWriter::write(world, compress);
        Ref<render::World> loaded = roundTrip<render::World>(world, compress);
        ASSERT_TRUE(loaded);
        Bytes second = M3GFileWriter::write(loaded, compress);
        // The sizes are compared separately so that a failure prints two numbers; the comparison
        // of the contents only reports true or false and does not print the bytes.
        EXPECT_EQ(first.size(), second.size());
        EXPECT_TRUE(first == second);
    }
}

// --- Refusals --------------------------------------------------------------

TEST_F(M3GWriterTest, AnObjectMissingFromTheTableIsRefusedWithItsAddress) {
    // Never put into the table, since writeRecords is called without one below. The writer then
    // has no index for the appearance to refer to.
    Ref<render::Texture2D> lonely = texture(rgbImage(1, 1));
    Ref<render::Appearance> appearance = new render::Appearance();
    appearance->setTexture(0, lonely);
    // The message contains the object's address, which differs from run to run, so the expected
    // text is built here from the pointer.
    char expected[96];
    std::snprintf(expected, sizeof expected, "Object reference 0x%llX not yet added to index table.",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(lonely.get())));
    EXPECT_EQ(ioText("", expected), ioMessage([&] { writeRecords(appearance); }));
    Ref<M3G_Loader> empty = new M3G_Loader(graphics());
    // A null reference is index 0 and not a missing object, so it raises no error.
    EXPECT_EQ(0u, M3G_Loader::getObjectIndex(nullptr, empty));
}

TEST_F(M3GWriterTest, RefusedValuesFailWithTheirMessages) {
    struct Case {
        const char* message;
        // A function and not a finished object, so that each object is made just before its own
        // check and released after it.
        std::function<Ref<render::Object3D>()> make;
    };
    // Changes one object and returns it as the base type. The parameter keeps the object alive
    // until the returned Ref holds it.
    auto with = [](auto object, auto change) {
        change(object.get());
        return Ref<render::Object3D>(object.get());
    };
    std::vector<Case> cases = {
        {"Invalid alpha factor in Node",
         [&] {
             return with(Ref<render::Group>(new render::Group()),
                         [](render::Group* g) { g->alphaFactor = 1.01f; });
         }},
        {"Invalid alpha factor in Node",
         [&] {
             // NaN makes every ordered comparison false, so a check written only as "below 0 or
             // above 1" would let it pass.
             return with(Ref<render::Group>(new render::Group()),
                         [](render::Group* g) { g->alphaFactor = std::numeric_limits<float>::quiet_NaN(); });
         }},
        {"Too big layer in Appearance!",
         [&] {
             // Layers run from -63 to 63. A value that does not fit a byte has its own message,
             // tested before the range.
             return with(Ref<render::Appearance>(new render::Appearance()),
                         [](render::Appearance* a) { a->layer = 256; });
         }},
        {"Appearance layer is not correct.",
         [&] {
             return with(Ref<render::Appearance>(new render::Appearance()),
                         [](render::Appearance* a) { a->layer = 64; });
         }},
        {"Appearance layer is not correct.",
         [&] {
             // Fits an unsigned byte, but read as a signed one it would be -56, a valid layer. It
             // has to be refused by its real value.
             return with(Ref<render::Appearance>(new render::Appearance()),
                         [](render::Appearance* a) { a->layer = 200; });
         }},
        {"Appearance layer is not correct.",
         [&] {
             return with(Ref<render::Appearance>(new render::Appearance()),
                         [](render::Appearance* a) { a->layer = -64; });
         }},
        {"Too big Image mode X in Background!",
         [&] {
             // 288 is 256 + 32, and its low byte alone is a valid mode. Cutting it to a byte
             // before the check would hide the error; 289 below and the light mode 384 work the
             // same way.
             return with(Ref<render::Background>(new render::Background()),
                         [](render::Background* b) { b->imageModeX = 288; });
         }},
        {"Too big Image mode Y in Background!",
         [&] {
             return with(Ref<render::Background>(new render::Background()),
                         [](render::Background* b) { b->imageModeY = 289; });
         }},
        {"Background image mode X is not valid enum value.",
         [&] {
             return with(Ref<render::Background>(new render::Background()),
                         [](render::Background* b) { b->imageModeX = 34; });
         }},
        {"Background image mode Y is not valid enum value.",
         [&] {
             return with(Ref<render::Background>(new render::Background()),
                         [](render::Background* b) { b->imageModeY = 31; });
         }},
        {"Camera projection type not correct.",
         [&] {
             // setOrthographic gives the camera a fourth projection type, which the format cannot
             // express.
             return with(Ref<render::Camera>(new render::Camera()),
                         [](render::Camera* c) { c->setOrthographic(-1.0f, 1.0f, -1.0f, 1.0f, 1.0f, 2.0f); });
         }},
        {"Invalid alpha treshold value in CompositingMode!",
         [&] {
             return with(Ref<render::CompositingMode>(new render::CompositingMode()),
                         [](render::CompositingMode* m) { m->alphaThreshold = -0.1f; });
         }},
        {"CompositingMode blending mode is not correct.",
         [&] {
             return with(Ref<render::CompositingMode>(new render::CompositingMode()),
                         [](render::CompositingMode* m) { m->blending = 69; });
         }},
        {"Exponential fog density not greater than zero.",
         [&] {
             return with(Ref<render::Fog>(new render::Fog()), [](render::Fog* f) {
                 // The density matters only in exponential mode, so the mode has to be set for the
                 // zero to be refused.
                 f->mode = render::Fog::EXPONENTIAL;
                 f->density = 0.0f;
             });
         }},
        {"Fog mode must be render::Fog::EXPONENTIAL or render::Fog::LINEAR.",
         [&] { return with(Ref<render::Fog>(new render::Fog()), [](render::Fog* f) { f->mode = 82; }); }},
        {"Polygon mode culling not correct value.",
         [&] {
             return with(Ref<render::PolygonMode>(new render::PolygonMode()),
                         [](render::PolygonMode* p) { p->culling = 163; });
         }},
        {"Polygon mode shading not correct value.",
         [&] {
             return with(Ref<render::PolygonMode>(new render::PolygonMode()),
                         [](render::PolygonMode* p) { p->shading = 166; });
         }},
        {"Polygon mode winding not correct value.",
         [&] {
             return with(Ref<render::PolygonMode>(new render::PolygonMode()),
                         [](render::PolygonMode* p) { p->winding = 170; });
         }},
        {"Too big mode in Light!",
         [&] {
             return with(Ref<render::Light>(new render::Light()), [](render::Light* l) { l->mode = 384; });
         }},
        {"The Light mode field does not hold a valid enumerated value, as specified in the class definition.",
         [&] {
             return with(Ref<render::Light>(new render::Light()), [](render::Light* l) { l->mode = 132; });
         }},
        {"Unsuported image format.",
         [&] { return Ref<render::Object3D>(new render::Image2D(render::Image2D::LUMINANCE, 2, 2)); }},
        {"No pixels specified for immutable object",
         [&] { return Ref<render::Object3D>(new render::Image2D(render::Image2D::RGB, 0, 0)); }},
        {"Zero or negative vertex count in VertexArray!",
         [&] { return Ref<render::Object3D>(new render::VertexArray(0, 3, 2, 0)); }},
        {"Zero or negative vertex count in VertexArray!",
         [&] {
             // Set after construction. A component size of 3 is reported with the vertex count
             // message, whereas the size 4 in a case below gets the message about the component
             // size.
             return with(Ref<render::VertexArray>(new render::VertexArray(2, 3, 2, 0)),
                         [](render::VertexArray* a) { a->componentSize = 3; });
         }},
        {"Too big vertex count in VertexArray!",
         [&] { return Ref<render::Object3D>(new render::VertexArray(65536, 2, 1, 0)); }},
        {"Too big component count in VertexArray!",
         [&] { return Ref<render::Object3D>(new render::VertexArray(1, 256, 1, 0)); }},
        {"Too big data in vertex array!",
         [&] { return Ref<render::Object3D>(new render::VertexArray(21845, 3, 1, 0)); }},
        {"Component size out of range.",
         [&] { return Ref<render::Object3D>(new render::VertexArray(3, 3, 4, 0)); }},
        {"Component Count out of range.",
         [&] { return Ref<render::Object3D>(new render::VertexArray(3, 1, 2, 0)); }},
        {"AnimationController start time is greater than end time.",
         [&] {
             // Only the start is moved; it then lies after the end, which keeps its default.
             return with(Ref<render::AnimationController>(new render::AnimationController()),
                         [](render::AnimationController* c) { c->activeIntervalStart = 1; });
         }},
        {"AnimationController weight less than 0.",
         [&] {
             return with(Ref<render::AnimationController>(new render::AnimationController()),
                         [](render::AnimationController* c) { c->weight = -0.5f; });
         }},
        {"Invalid target property ID value in AnimationTrack.",
         [&] {
             Ref<render::KeyframeSequence> sequence =
                 new render::KeyframeSequence(1, 1, render::KeyframeSequence::STEP);
             // Gives the sequence a valid duration, so that the property number 277 is what the
             // write fails on.
             sequence->duration = 1;
             return Ref<render::Object3D>(new render::AnimationTrack(nullptr, sequence, 277));
         }},
        {"KeyframeSequence is 0 in AnimationTrack.",
         [&] {
             return Ref<render::Object3D>(
                 new render::AnimationTrack(nullptr, nullptr, render::AnimationTrack::ALPHA));
         }},
        {"Duration less than zero in KeyframeSequence.",
         [&] {
             // The duration is never set here, and that alone gets the sequence refused.
             return Ref<render::Object3D>(new render::KeyframeSequence(1, 1, render::KeyframeSequence::STEP));
         }},
        {"Not all appearances are specified for mesh.",
         [&] { return with(triangle(), [](render::Mesh* m) { m->setAppearance(0, nullptr); }); }},
        {"No image set for texture.",
         [&] {
             return Ref<render::Object3D>(graphics()->createNewTexture(false, render::Image2D::RGBA, 0, 0));
         }},
        {"Not tested!",
         [&] {
             // Writing a whole file refuses a morphing mesh, although it is complete and its base
             // would pass. The next test calls writeMesh directly and gets past this.
             Ref<render::Mesh> base = triangle();
             core::Vector<Ref<render::VertexBuffer>> targets;
             targets.push_back(base->vertexBuffer);
             Ref<render::MorphingMesh> morphing =
                 new render::MorphingMesh(base->vertexBuffer, base->indexBuffers, base->appearances, targets);
             return Ref<render::Object3D>(morphing.get());
         }},
        {"No implementation", [&] { return Ref<render::Object3D>(new render::Sprite3D(nullptr, nullptr)); }},
    };
    for (const Case& c : cases) {
        Ref<render::Object3D> object = c.make();
        // The whole message is compared, so the case also fails if the object is refused for
        // another reason or accepted. The message is printed to show which row of the table
        // failed.
        EXPECT_EQ(ioText("", c.message), ioMessage([&] { M3GFileWriter::write(object); })) << c.message;
    }
}

TEST_F(M3GWriterTest, AMorphingMeshPassesTheMeshRowAndIsWrittenAsAPlainMesh) {
    Ref<render::Mesh> base = triangle();
    core::Vector<Ref<render::VertexBuffer>> targets;
    targets.push_back(base->vertexBuffer);
    Ref<render::MorphingMesh> morphing =
        new render::MorphingMesh(base->vertexBuffer, base->indexBuffers, base->appearances, targets);
    // The mesh test accepts the derived class too, so a lookup that asks it first treats a
    // morphing mesh as a mesh.
    ASSERT_TRUE(M3G_Loader::isMesh(morphing));
    Ref<M3G_Loader> loader = new M3G_Loader(graphics());
    loader->objects.resize(0);
    // As in writeRecords, two null entries come first. The positions get index 2, the vertex
    // buffer 3, the index buffer 4 and the appearance 5; both meshes share these parts, so one
    // table serves both writes.
    for (render::Object3D* entry :
         {static_cast<render::Object3D*>(nullptr), static_cast<render::Object3D*>(nullptr),
          static_cast<render::Object3D*>(base->vertexBuffer->positions.get()),
          static_cast<render::Object3D*>(base->vertexBuffer.get()),
          static_cast<render::Object3D*>(base->indexBuffers[0].get()),
          static_cast<render::Object3D*>(base->appearances[0].get())})
        loader->objects.push_back(Ref<render::Object3D>(entry));
    Ref<core::MemoryStream> plain = new core::MemoryStream();
    loader->stream = new core::DataIO(plain, 0);
    loader->writeMesh(base);
    // A new stream and a new DataIO for the second mesh, so its bytes stand alone. They are the
    // same as before, which means that the morph targets leave no trace in them.
    Ref<core::MemoryStream> morphed = new core::MemoryStream();
    loader->stream = new core::DataIO(morphed, 0);
    loader->writeMesh(morphing);
    EXPECT_EQ(Bytes(plain->getData(), plain->getData() + plain->getSize()),
              Bytes(morphed->getData(), morphed->getData() + morphed->getSize()));
}

TEST_F(M3GWriterTest, AnIndexBufferOfMoreThan65534IndicesIsRefused) {
    // 65535 is divisible by three, so the count itself makes whole triangles and only the size can
    // be the reason for the refusal.
    std::vector<unsigned short> indices(65535);
    // Each triangle has three consecutive indices, and the start wraps at 60000 to stay within a
    // short: i = 60001 gives 1 + 0 = 1, and the highest index is 59999.
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<unsigned short>(i % 3 + (i / 3) * 3 % 60000);
    Ref<render::TriangleListArray> list = new render::TriangleListArray(65535, indices.data(), 0);
    EXPECT_EQ(ioText("", "Too big data in IndexBuffer (TriangleStripArray)"),
              ioMessage([&] { M3GFileWriter::write(list); }));
    // The largest multiple of three that is not above 65534, taken from the front of the same
    // data.
    Ref<render::TriangleListArray> fits = new render::TriangleListArray(65532, indices.data(), 0);
    EXPECT_NO_THROW(M3GFileWriter::write(fits));
}

} // namespace
