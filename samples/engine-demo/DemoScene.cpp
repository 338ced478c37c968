#include "DemoScene.h"

#include "render/Appearance.h"
#include "render/Camera.h"
#include "render/CompositingMode.h"
#include "render/Fog.h"
#include "render/Graphics3D.h"
#include "render/Light.h"
#include "render/Material.h"
#include "render/PolygonMode.h"
#include "render/TriangleListArray.h"
#include "render/VertexArray.h"
#include "render/VertexBuffer.h"
#include "slm/transform.h"

#include <cmath>

namespace {

const unsigned int CLEAR_COLOUR = 0xFF203048; // also the fog colour

} // namespace

DemoScene::DemoScene(render::Graphics3D* graphics) : angle(0.0f) {
    // Six faces of four corners each, so every face has its own normal.
    static const short faces[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    short positions[24 * 3];
    short normals[24 * 3];
    unsigned short indices[36];
    // One axis across each face; the other is normal x axis, so the corners run
    // anticlockwise seen from outside.
    static const short across[6][3] = {{0, 1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1}, {1, 0, 0}, {1, 0, 0}};
    for (int f = 0; f < 6; ++f) {
        const short* n = faces[f];
        const short* u = across[f];
        const short v[3] = {short(n[1] * u[2] - n[2] * u[1]), short(n[2] * u[0] - n[0] * u[2]),
                            short(n[0] * u[1] - n[1] * u[0])};
        static const short corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int c = 0; c < 4; ++c) {
            int vertex = f * 4 + c;
            for (int k = 0; k < 3; ++k) {
                positions[vertex * 3 + k] = short(n[k] + corner[c][0] * u[k] + corner[c][1] * v[k]);
                normals[vertex * 3 + k] = short(n[k] * 32767);
            }
        }
        const unsigned short first = static_cast<unsigned short>(f * 4);
        const unsigned short quad[6] = {0, 1, 2, 0, 2, 3};
        for (int i = 0; i < 6; ++i)
            indices[f * 6 + i] = static_cast<unsigned short>(first + quad[i]);
    }

    vertices = new ("DemoScene::DemoScene", __LINE__) render::VertexBuffer(graphics, render::VertexBuffer::USAGE_STATIC);
    core::Ref<render::VertexArray> positionArray = new ("DemoScene::DemoScene", __LINE__) render::VertexArray(24, 3, 2, 0);
    positionArray->set(24, positions);
    vertices->setPositions(positionArray, 1.0f, nullptr);
    core::Ref<render::VertexArray> normalArray = new ("DemoScene::DemoScene", __LINE__) render::VertexArray(24, 3, 2, 0);
    normalArray->set(24, normals);
    vertices->setNormals(normalArray);
    triangles = new ("DemoScene::DemoScene", __LINE__)
        render::TriangleListArray(36, indices, render::IndexBuffer::USAGE_STATIC);

    appearance = new ("DemoScene::DemoScene", __LINE__) render::Appearance();
    render::Material* material = new ("DemoScene::DemoScene", __LINE__) render::Material();
    material->setAmbientColor(0x00402010);
    material->setDiffuseColor(0xC0FF9040);
    material->setSpecularColor(0x00FFFFFF);
    material->setShininess(32.0f);
    appearance->material = material;
    render::CompositingMode* compositing = new ("DemoScene::DemoScene", __LINE__) render::CompositingMode();
    compositing->setBlending(render::CompositingMode::ALPHA);
    appearance->compositingMode = compositing;
    render::PolygonMode* polygons = new ("DemoScene::DemoScene", __LINE__) render::PolygonMode();
    polygons->setCulling(render::PolygonMode::CULL_BACK);
    polygons->setShading(render::PolygonMode::SHADE_SMOOTH);
    appearance->polygonMode = polygons;
    render::Fog* fog = new ("DemoScene::DemoScene", __LINE__) render::Fog();
    fog->setMode(render::Fog::LINEAR);
    fog->setLinear(4.0f, 14.0f);
    fog->setColor(CLEAR_COLOUR & 0xFFFFFF);
    appearance->fog = fog;

    camera = new ("DemoScene::DemoScene", __LINE__) render::Camera();
    camera->setPerspective(60.0f, 16.0f / 9.0f, 0.5f, 50.0f);
    light = new ("DemoScene::DemoScene", __LINE__) render::Light();
    light->mode = render::Light::DIRECTIONAL;
    light->color = 0xFFF0E0;
    light->intensity = 1.0f;
}

DemoScene::~DemoScene() {}

void DemoScene::update(float seconds) {
    angle += seconds * 0.8f;
    if (angle > 6.2831853f)
        angle -= 6.2831853f;
}

void DemoScene::draw(render::Graphics3D* graphics) {
    graphics->clearBuffers(CLEAR_COLOUR, true, true);
    graphics->setCamera(camera, slm::mat4(1.0f));
    graphics->resetLights();
    // The light comes from the upper left, over the viewer's shoulder.
    slm::mat4 lightPlace = slm::rotateY(-0.5f) * slm::rotateX(-0.6f);
    graphics->addLight(light, lightPlace);
    // The cube swings between near and far, into the fog and out again.
    float depth = 5.5f + 2.5f * std::cos(angle);
    slm::mat4 model = slm::translate(slm::vec3(0.0f, 0.0f, -depth)) * slm::rotateY(angle) * slm::rotateX(angle * 0.6f);
    graphics->render(vertices, triangles, appearance, &model, -1);
}
