/*
 * Serializes values into the byte layout of M3G records. The small writers append to the data and
 * return the record itself, so calls chain, and the larger ones are built from them. The order of
 * the calls is the order of the fields in the file; nothing checks that a record is complete.
 */
#include "support/M3GRecord.h"

#include <cstring>

namespace movra_test {

// Keeps the low eight bits: 256 is written as 0.
M3GRecord& M3GRecord::byte(unsigned value) {
    data.push_back(static_cast<unsigned char>(value));
    return *this;
}

M3GRecord& M3GRecord::u16(unsigned value) {
    return byte(value & 0xFF).byte((value >> 8) & 0xFF);
}

// Shifting instead of copying memory makes the result independent of the host's byte order.
M3GRecord& M3GRecord::u32(uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        byte((value >> shift) & 0xFF);
    return *this;
}

// Copies the bit pattern without converting the value: 1.0f is 0x3F800000 and is written as 00 00
// 80 3F.
M3GRecord& M3GRecord::f32(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return u32(bits);
}

// No length is written, so a 0 inside the text would end it early for a reader.
M3GRecord& M3GRecord::string(const std::string& text) {
    for (char c : text)
        byte(static_cast<unsigned char>(c));
    return byte(0);
}

M3GRecord& M3GRecord::rgb(unsigned r, unsigned g, unsigned b) {
    return byte(r).byte(g).byte(b);
}

M3GRecord& M3GRecord::rgba(unsigned r, unsigned g, unsigned b, unsigned a) {
    return rgb(r, g, b).byte(a);
}

M3GRecord& M3GRecord::vec3(float x, float y, float z) {
    return f32(x).f32(y).f32(z);
}

M3GRecord& M3GRecord::matrix(const float* rowMajor) {
    for (int i = 0; i < 16; ++i)
        f32(rowMajor[i]);
    return *this;
}

M3GRecord& M3GRecord::raw(const Bytes& bytes) {
    data.insert(data.end(), bytes.begin(), bytes.end());
    return *this;
}

// An empty array still writes its four-byte count of 0.
M3GRecord& M3GRecord::byteArray(const Bytes& values) {
    u32(static_cast<uint32_t>(values.size()));
    return raw(values);
}

M3GRecord& M3GRecord::u16Array(const std::vector<unsigned>& values) {
    u32(static_cast<uint32_t>(values.size()));
    for (unsigned value : values)
        u16(value);
    return *this;
}

M3GRecord& M3GRecord::u32Array(const std::vector<uint32_t>& values) {
    u32(static_cast<uint32_t>(values.size()));
    for (uint32_t value : values)
        u32(value);
    return *this;
}

// With the defaults this gives 12 bytes: the ID and two zero counts. Each parameter is its ID
// followed by a counted byte array.
M3GRecord& M3GRecord::object3D(uint32_t userID, const std::vector<uint32_t>& tracks,
                               const std::vector<UserParameter>& parameters) {
    u32(userID).u32Array(tracks).u32(static_cast<uint32_t>(parameters.size()));
    for (const UserParameter& parameter : parameters)
        u32(parameter.first).byteArray(parameter.second);
    return *this;
}

// The leading flag announces the ten floats and the closing one says that no general matrix
// follows, 42 bytes in all. The angle must come between scale and axis.
M3GRecord& M3GRecord::componentTransform(const float* translation, const float* scale, float angle,
                                         const float* axis) {
    boolean(true);
    vec3(translation[0], translation[1], translation[2]);
    vec3(scale[0], scale[1], scale[2]);
    f32(angle);
    vec3(axis[0], axis[1], axis[2]);
    return boolean(false);
}

// The closing false says that no alignment fields follow, which makes the record 8 bytes long.
M3GRecord& M3GRecord::node(bool rendering, bool picking, unsigned alpha, uint32_t scope) {
    return boolean(rendering).boolean(picking).byte(alpha).u32(scope).boolean(false);
}

} // namespace movra_test
