#pragma once

#include <string>

// Element type names for the allocation tags of the containers, written the way
// the tags spell them: "class" or "struct" before every class name, a blank
// before "*", a blank between two closing angle brackets.
//
// Every element type of a core::Vector (and every key and value type of a
// core::HashTable) needs a name. Give a new type its name with one line beside
// its class, after the class and at global scope, with the fully qualified name:
//
//     MOVRA_TYPE_NAME(render::Fog, "class render::Fog")
//     MOVRA_TYPE_NAME(render::LightConfig, "struct render::LightConfig")
//
// Pointers, core::Ref, core::Vector, core::Movra3dAllocator, core::HashTable and
// its nodes compose their names from their arguments and need no line of their own.
// The types named at the end of this header must not be named again.

namespace core {

template <class T> struct TypeName; // specialise through MOVRA_TYPE_NAME

template <class T> class Ref;
template <class T> class Movra3dAllocator;
template <class T, class A> class Vector;
template <class K, class V> class HashTable;
template <class K, class V> class HashTableNode;

namespace typename_detail {

// Keeps a composed name for the rest of the process (tags are printed until exit).
inline const char* keep(const std::string& text) {
    char* copy = new char[text.size() + 1];
    text.copy(copy, text.size());
    copy[text.size()] = 0;
    return copy;
}

// Closes a template argument list after the given argument.
inline std::string close(const char* argument) {
    std::string text(argument);
    return text + (!text.empty() && text.back() == '>' ? " >" : ">");
}

} // namespace typename_detail

template <class T> struct TypeName<T*> {
    static const char* name() {
        static const char* text = typename_detail::keep(std::string(TypeName<T>::name()) + " *");
        return text;
    }
};

template <class T> struct TypeName<Ref<T>> {
    static const char* name() {
        static const char* text =
            typename_detail::keep("class core::Ref<" + typename_detail::close(TypeName<T>::name()));
        return text;
    }
};

template <class T> struct TypeName<Movra3dAllocator<T>> {
    static const char* name() {
        static const char* text = typename_detail::keep("class core::Movra3dAllocator<" +
                                                        typename_detail::close(TypeName<T>::name()));
        return text;
    }
};

template <class T, class A> struct TypeName<Vector<T, A>> {
    static const char* name() {
        static const char* text =
            typename_detail::keep(std::string("class core::Vector<") + TypeName<T>::name() + "," +
                                  typename_detail::close(TypeName<A>::name()));
        return text;
    }
};

// The table's own name without "class", as its allocation tags use it:
// "core::HashTable<unsigned short,short>".
template <class K, class V> const char* hashTableName() {
    static const char* text = typename_detail::keep(std::string("core::HashTable<") + TypeName<K>::name() +
                                                    "," + typename_detail::close(TypeName<V>::name()));
    return text;
}

template <class K, class V> struct TypeName<HashTable<K, V>> {
    static const char* name() {
        static const char* text = typename_detail::keep(std::string("class ") + hashTableName<K, V>());
        return text;
    }
};

template <class K, class V> struct TypeName<HashTableNode<K, V>> {
    static const char* name() {
        static const char* text =
            typename_detail::keep(std::string("class ") + hashTableName<K, V>() + "::Node");
        return text;
    }
};

} // namespace core

#define MOVRA_TYPE_NAME(Type, text)                                                                          \
    namespace core {                                                                                         \
    template <> struct TypeName<Type> {                                                                      \
        static const char* name() { return text; }                                                           \
    };                                                                                                       \
    }

// Types named here, for the vectors of numbers, maths values and raw pointers.
namespace slm {
struct vec3;
struct vec4;
struct mat4;
} // namespace slm
namespace HAL {
class Display;
}
namespace render {
class Object3D;
class AnimationTrack;
class Texture2D;
class IndexBuffer;
class VertexBuffer;
} // namespace render

MOVRA_TYPE_NAME(char, "char")
MOVRA_TYPE_NAME(unsigned char, "unsigned char")
MOVRA_TYPE_NAME(bool, "bool")
MOVRA_TYPE_NAME(short, "short")
MOVRA_TYPE_NAME(unsigned short, "unsigned short")
MOVRA_TYPE_NAME(int, "int")
MOVRA_TYPE_NAME(unsigned int, "unsigned int")
MOVRA_TYPE_NAME(float, "float")
MOVRA_TYPE_NAME(slm::vec3, "struct slm::vec3")
MOVRA_TYPE_NAME(slm::vec4, "struct slm::vec4")
MOVRA_TYPE_NAME(slm::mat4, "struct slm::mat4")
MOVRA_TYPE_NAME(HAL::Display, "class HAL::Display")
MOVRA_TYPE_NAME(render::Object3D, "class render::Object3D")
MOVRA_TYPE_NAME(render::AnimationTrack, "class render::AnimationTrack")
MOVRA_TYPE_NAME(render::Texture2D, "class render::Texture2D")
MOVRA_TYPE_NAME(render::IndexBuffer, "class render::IndexBuffer")
MOVRA_TYPE_NAME(render::VertexBuffer, "class render::VertexBuffer")
