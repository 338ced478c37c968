#include "core/Vector.h"

#include "slm/mat4.h"
#include "slm/vec3.h"
#include "slm/vec4.h"

// The instances of the foundation's own element types; the other layers'
// element types are instantiated where they are used.
namespace core {

template class Vector<char>;
template class Vector<unsigned char>;
template class Vector<bool>;
template class Vector<short>;
template class Vector<unsigned short>;
template class Vector<int>;
template class Vector<unsigned int>;
template class Vector<float>;

template class Vector<unsigned char*>;
template class Vector<HAL::Display*>;
template class Vector<render::Object3D*>;
template class Vector<render::AnimationTrack*>;
template class Vector<render::Texture2D*>;
template class Vector<render::IndexBuffer*>;
template class Vector<render::VertexBuffer*>;

template class Vector<Vector<float>>;

template class Vector<slm::vec3>;
template class Vector<slm::vec4>;
template class Vector<slm::mat4>;

} // namespace core
