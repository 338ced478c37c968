#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace movra_test {

typedef std::vector<unsigned char> Bytes;

// The bytes of M3G records, written value by value, little-endian, from plain
// values: no engine code is used to make them.
class M3GRecord {
public:
    typedef std::pair<unsigned, Bytes> UserParameter;

    M3GRecord& byte(unsigned value);
    M3GRecord& boolean(bool value) { return byte(value ? 1 : 0); }
    M3GRecord& u16(unsigned value);
    // UInt32, Int32 and ObjectIndex.
    M3GRecord& u32(uint32_t value);
    M3GRecord& i32(int32_t value) { return u32(static_cast<uint32_t>(value)); }
    M3GRecord& f32(float value);
    // A Float32 given by its bits.
    M3GRecord& floatBits(uint32_t bits) { return u32(bits); }
    // The characters and a 0 byte.
    M3GRecord& string(const std::string& text);
    M3GRecord& rgb(unsigned r, unsigned g, unsigned b);
    M3GRecord& rgba(unsigned r, unsigned g, unsigned b, unsigned a);
    M3GRecord& vec3(float x, float y, float z);
    // Sixteen floats row by row.
    M3GRecord& matrix(const float* rowMajor);
    // The bytes as they are, without a count.
    M3GRecord& raw(const Bytes& bytes);
    M3GRecord& append(const M3GRecord& other) { return raw(other.data); }
    // A count, then the elements.
    M3GRecord& byteArray(const Bytes& values);
    M3GRecord& u16Array(const std::vector<unsigned>& values);
    M3GRecord& u32Array(const std::vector<uint32_t>& values);

    // The Object3D record: user ID, animation tracks, user parameters.
    M3GRecord& object3D(uint32_t userID = 0, const std::vector<uint32_t>& tracks = {},
                        const std::vector<UserParameter>& parameters = {});
    // A Transformable record with neither transform (two bytes).
    M3GRecord& noTransform() { return boolean(false).boolean(false); }
    // A Transformable record with the component transform only.
    M3GRecord& componentTransform(const float* translation, const float* scale, float angle,
                                  const float* axis);
    // A Node record without alignment.
    M3GRecord& node(bool rendering = true, bool picking = true, unsigned alpha = 255,
                    uint32_t scope = 0xFFFFFFFFu);
    // The three base records of a node class, all defaults.
    M3GRecord& nodeBase(uint32_t userID = 0) { return object3D(userID).noTransform().node(); }

    size_t size() const { return data.size(); }

    Bytes data;
};

} // namespace movra_test
