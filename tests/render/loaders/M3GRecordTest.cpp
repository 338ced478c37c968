/*
 * Feeds hand-built bytes straight to the M3G record readers and checks how much each one consumes,
 * what it stores and how it fails. readRecord runs a reader over the bytes and returns the number
 * consumed, or -1 with the reader's message when the data is refused. The first group of tests
 * covers single values, the lengths of whole records and the place of each field; the second
 * covers element counts that the data cannot back up. Nothing is resolved here: a reference stays
 * the plain number that the file holds.
 */
#include "M3GFixture.h"

#include "core/String.h"
#include "render/loaders/M3G_Deserialize.h"

#include <cstring>

using namespace loader_test;
using namespace render;

namespace {

class M3GRecordTest : public movra_test::EngineFixture {};

// The accepted patterns are the largest finite values of both signs and the smallest denormal. The
// refused ones have all exponent bits set: both infinities and two NaNs, one of them with its sign
// bit set.
TEST_F(M3GRecordTest, FloatsMustBeFinite) {
    struct Case {
        uint32_t bits;
        bool accepted;
    } cases[] = {{0x7F7FFFFFu, true},  {0xFF7FFFFFu, true},  {0x00000001u, true}, {0x7F800000u, false},
                 {0xFF800000u, false}, {0x7FC00000u, false}, {0xFFFFFFFFu, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        float value = 0.0f;
        std::string message;
        int used = readRecord(
            M3GRecord().floatBits(c.bits).data, [&](core::DataIO& io) { M3G_deserializeFloat32(io, value); },
            &message);
        if (c.accepted) {
            EXPECT_EQ(4, used);
            uint32_t bits;
            // The bits are compared instead of the floats, so a denormal that was flushed to 0 on
            // the way would be noticed.
            std::memcpy(&bits, &value, 4);
            EXPECT_EQ(c.bits, bits);
        } else {
            EXPECT_EQ(-1, used);
            EXPECT_EQ("Invalid floating point number", message);
        }
    }
}

TEST_F(M3GRecordTest, BooleansAreOneOrZero) {
    // 2 and 255 would count as true in C++, but the format allows just the two values, so the
    // reader has to look at the byte before converting it.
    for (unsigned byte : {0u, 1u, 2u, 255u}) {
        SCOPED_TRACE(byte);
        bool value = false;
        std::string message;
        int used = readRecord(
            M3GRecord().byte(byte).data, [&](core::DataIO& io) { M3G_deserializeBoolean(io, value); },
            &message);
        if (byte <= 1) {
            EXPECT_EQ(1, used);
            EXPECT_EQ(byte == 1, value);
        } else {
            EXPECT_EQ("Deserialized boolean data not '1' or '0'.", message);
        }
    }
}

TEST_F(M3GRecordTest, StringsEndAtTheirZeroByteWithinTheBudget) {
    core::String text;
    auto readString = [&](core::DataIO& io) { M3G_deserializeString(io, text); };
    // An empty string still takes one byte, its terminator. The same text object serves the later
    // reads, so each one must replace what the last one left.
    EXPECT_EQ(1, readRecord(M3GRecord().string("").data, readString));
    EXPECT_EQ(0, text.length());
    // Three letters and the terminator make 4 bytes. The 7 behind them belongs to the next field
    // and must stay unread.
    EXPECT_EQ(4, readRecord(M3GRecord().string("abc").byte(7).data, readString));
    EXPECT_EQ(core::String("abc"), text);

    // The stream holds the 0 byte, the budget does not.
    std::string message;
    EXPECT_EQ(-1, readRecord(M3GRecord().string("abc").data, readString, &message, 3));
    EXPECT_EQ("Small stream buffer or string does not contain terminating NULL", message);
}

TEST_F(M3GRecordTest, RecordLengthsFollowTheirOptionalParts) {
    // The header takes 1 + 1 + 1 + 2 = 5 bytes. Ten vertices of three components add 30 bytes at
    // size 1 and 60 at size 2, hence the lengths 35 and 65 below.
    auto vertexArray = [](unsigned size, unsigned count) {
        M3GRecord r;
        r.byte(size).byte(3).byte(0).u16(count);
        for (unsigned i = 0; i < count * 3; ++i)
            size == 1 ? r.byte(i) : r.u16(i);
        return r.data;
    };
    // Three bytes and five 32-bit fields make a header of 23 bytes. The encodings 1 and 2 then
    // carry a bias and a scale for each of the three components, 24 bytes more, which encoding 0
    // leaves out.
    auto keyframes = [](unsigned encoding) {
        M3GRecord r;
        r.byte(176).byte(192).byte(encoding).u32(100).u32(0).u32(1).u32(3).u32(2);
        if (encoding != 0)
            r.vec3(0, 0, 0).vec3(1, 1, 1);
        // Each of the two keyframes is a 4-byte time and three values: 16 bytes as floats, 7 as
        // bytes, 10 as 16-bit numbers. The totals are 23 + 32 = 55, 47 + 14 = 61 and 47 + 20 = 67.
        for (unsigned k = 0; k < 2; ++k) {
            r.u32(k * 10);
            for (int c = 0; c < 3; ++c)
                encoding == 0 ? r.f32(1.0f) : encoding == 1 ? r.byte(1) : r.u16(1);
        }
        return r.data;
    };
    float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Both flags are set, so both parts follow: 1 + 12 + 12 + 4 + 12 for the components and 1 + 64
    // for the matrix, 106 bytes in all.
    Bytes bothTransforms = M3GRecord()
                               .boolean(true)
                               .vec3(1, 2, 3)
                               .vec3(1, 1, 1)
                               .f32(90)
                               .vec3(0, 1, 0)
                               .boolean(true)
                               .matrix(identity)
                               .data;
    // The fields up to the alignment flag take 1 + 1 + 1 + 4 + 1 = 8 bytes. Two target bytes and
    // two references add 10, which are there only when the flag is true.
    Bytes alignedNode = M3GRecord()
                            .boolean(true)
                            .boolean(true)
                            .byte(255)
                            .u32(1)
                            .boolean(true)
                            .byte(144)
                            .byte(144)
                            .u32(0)
                            .u32(0)
                            .data;
    // The expected length is written out by hand for each case instead of being taken from the
    // bytes, so a builder and a reader that are wrong in the same way do not agree unnoticed.
    struct Case {
        const char* name;
        Bytes bytes;
        std::function<void(core::DataIO&)> reader;
        int length;
    } cases[] = {
        {"byte vertex array", vertexArray(1, 10),
         [](core::DataIO& io) {
             M3G_VertexArrayRecord r;
             M3G_deserializeVertexArray(io, r);
         },
         35},
        {"16-bit vertex array", vertexArray(2, 10),
         [](core::DataIO& io) {
             M3G_VertexArrayRecord r;
             M3G_deserializeVertexArray(io, r);
         },
         65},
        {"screen camera", M3GRecord().byte(51).data,
         [](core::DataIO& io) {
             // This projection type has no parameters, so the type byte is the whole record. The
             // reader accepts it here even though the loader refuses such a camera.
             M3G_CameraRecord r;
             M3G_deserializeCamera(io, r);
         },
         1},
        {"perspective camera", M3GRecord().byte(50).f32(60).f32(1).f32(1).f32(100).data,
         [](core::DataIO& io) {
             // The type byte is followed by four floats, 1 + 16 = 17 bytes; the generic camera
             // below has a matrix of 64 bytes in their place.
             M3G_CameraRecord r;
             M3G_deserializeCamera(io, r);
         },
         17},
        {"generic camera", M3GRecord().byte(48).matrix(identity).data,
         [](core::DataIO& io) {
             M3G_CameraRecord r;
             M3G_deserializeCamera(io, r);
         },
         65},
        {"16-bit keyframes", keyframes(2),
         [](core::DataIO& io) {
             M3G_KeyframeSequenceRecord r;
             M3G_deserializeKeyframeSequence(io, r);
         },
         67},
        {"byte keyframes", keyframes(1),
         [](core::DataIO& io) {
             M3G_KeyframeSequenceRecord r;
             M3G_deserializeKeyframeSequence(io, r);
         },
         61},
        {"float keyframes", keyframes(0),
         [](core::DataIO& io) {
             M3G_KeyframeSequenceRecord r;
             M3G_deserializeKeyframeSequence(io, r);
         },
         55},
        {"strip encoding 3", M3GRecord().byte(3).u32Array({3}).data,
         [](core::DataIO& io) {
             // Encodings 3 and 131 have no index data that the reader takes: the strip lengths
             // follow at once, a 4-byte count and one 4-byte length, so 1 + 8 = 9.
             M3G_TriangleStripArrayRecord r;
             M3G_deserializeTriangleStripArray(io, r);
         },
         9},
        {"strip encoding 131", M3GRecord().byte(131).u32Array({3}).data,
         [](core::DataIO& io) {
             M3G_TriangleStripArrayRecord r;
             M3G_deserializeTriangleStripArray(io, r);
         },
         9},
        {"strip with byte start", M3GRecord().byte(1).byte(4).u32Array({3}).data,
         [](core::DataIO& io) {
             // Encoding 1 puts a single start byte before the strip lengths, which makes the
             // record one byte longer than the two above.
             M3G_TriangleStripArrayRecord r;
             M3G_deserializeTriangleStripArray(io, r);
         },
         10},
        {"no transform", M3GRecord().noTransform().data,
         [](core::DataIO& io) {
             M3G_TransformableRecord r;
             M3G_deserializeTransformable(io, r);
         },
         2},
        {"both transforms", bothTransforms,
         [](core::DataIO& io) {
             M3G_TransformableRecord r;
             M3G_deserializeTransformable(io, r);
         },
         106},
        {"node without alignment", M3GRecord().node().data,
         [](core::DataIO& io) {
             M3G_NodeRecord r;
             M3G_deserializeNode(io, r);
         },
         8},
        {"node with alignment", alignedNode,
         [](core::DataIO& io) {
             M3G_NodeRecord r;
             M3G_deserializeNode(io, r);
         },
         18},
        {"empty byte array", M3GRecord().byteArray({}).data,
         [](core::DataIO& io) {
             // An empty array is only its count, 4 bytes with no elements after it.
             unsigned int n;
             core::Vector<unsigned char> v;
             M3G_deserializeByteArray(io, n, v);
         },
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string message;
        EXPECT_EQ(c.length, readRecord(c.bytes, c.reader, &message)) << message;
        // Together with the check above this shows that the reader stopped exactly at the end,
        // with no bytes left over.
        EXPECT_EQ(c.length, static_cast<int>(c.bytes.size()));
    }
}

TEST_F(M3GRecordTest, FieldsLandInTheirRecords) {
    M3G_Object3DRecord object;
    Bytes bytes = M3GRecord().object3D(77, {5, 6}, {{1, {'a', 'b', 0}}, {9, {}}}).data;
    ASSERT_EQ(static_cast<int>(bytes.size()),
              readRecord(bytes, [&](core::DataIO& io) { M3G_deserializeObject3D(io, object); }));
    EXPECT_EQ(77u, object.userID);
    ASSERT_EQ(2, object.animationTracks.size);
    EXPECT_EQ(6u, object.animationTracks[1]);
    ASSERT_EQ(2, object.userParameters.size);
    EXPECT_EQ(1u, object.userParameters[0].parameterID);
    // The length counts the closing 0 byte, so "ab" has length 3.
    EXPECT_EQ(3u, object.userParameters[0].length);
    EXPECT_EQ('b', object.userParameters[0].value[1]);
    // A parameter with an empty value still takes its own entry and does not shift or drop what
    // stands around it.
    EXPECT_EQ(9u, object.userParameters[1].parameterID);

    // The texture coordinate entry: index, bias, then scale.
    M3G_VertexBufferRecord buffer;
    // The numbers are nearly all different, so two swapped fields would show. The reference 6
    // between the positions and the colours, for instance, must not end up as the colours.
    bytes = M3GRecord()
                .rgba(1, 2, 3, 4)
                .u32(5)
                .vec3(0.5f, 0.25f, 0)
                .f32(2)
                .u32(6)
                .u32(7)
                .u32(1)
                .u32(8)
                .vec3(1, 2, 3)
                .f32(4)
                .data;
    ASSERT_EQ(static_cast<int>(bytes.size()),
              readRecord(bytes, [&](core::DataIO& io) { M3G_deserializeVertexBuffer(io, buffer); }));
    EXPECT_EQ(4, buffer.defaultColor[3]);
    EXPECT_EQ(5u, buffer.positions);
    EXPECT_EQ(0.25f, buffer.positionBias[1]);
    EXPECT_EQ(2.0f, buffer.positionScale);
    EXPECT_EQ(7u, buffer.colors);
    ASSERT_EQ(1, buffer.textureCoordinates.size);
    EXPECT_EQ(8u, buffer.textureCoordinates[0].textureCoordinates);
    EXPECT_EQ(3.0f, buffer.textureCoordinates[0].bias[2]);
    EXPECT_EQ(4.0f, buffer.textureCoordinates[0].scale);

    // 16-bit keyframe values stay 16-bit.
    M3G_KeyframeSequenceRecord sequence;
    // One component and one keyframe: the bias 1 and the scale 2 come before the keyframe, whose
    // time is 0 and whose value is the largest 16-bit number.
    bytes = M3GRecord()
                .byte(176)
                .byte(192)
                .byte(2)
                .u32(0)
                .u32(0)
                .u32(0)
                .u32(1)
                .u32(1)
                .f32(1)
                .f32(2)
                .u32(0)
                .u16(65535)
                .data;
    ASSERT_EQ(static_cast<int>(bytes.size()),
              readRecord(bytes, [&](core::DataIO& io) { M3G_deserializeKeyframeSequence(io, sequence); }));
    ASSERT_EQ(1, sequence.uint16Keyframes.size);
    // The raw 65535 is kept; bias and scale are not applied by the reader.
    EXPECT_EQ(65535, sequence.uint16Keyframes[0].values[0]);
    // The encoding decides which of the three lists is filled, and the other two must stay empty.
    EXPECT_EQ(0, sequence.float32Keyframes.size);
    EXPECT_EQ(0, sequence.byteKeyframes.size);
}

// A file can claim any count: the reader refuses one whose elements cannot
// be in the bytes left before it sizes anything, so a tiny file never asks
// for a large block (the pool here is 1 MB and would refuse it).
class M3GCountTest : public movra_test::PoolFixture {
protected:
    M3GCountTest() : PoolFixture(1024 * 1024) {}
};

TEST_F(M3GCountTest, CountsBeyondTheRecordFailBeforeAnythingIsSized) {
    // After the 23 header bytes only 4 bytes remain, whatever the two counts claim.
    auto keyframes = [](unsigned encoding, uint32_t components, uint32_t count) {
        return M3GRecord()
            .byte(176)
            .byte(192)
            .byte(encoding)
            .u32(0)
            .u32(0)
            .u32(0)
            .u32(components)
            .u32(count)
            .f32(0)
            .data;
    };
    // The bytes of a case are the fields that come before its count, so that the count added in
    // the loop lands exactly where the reader expects it. They are empty where the count comes
    // first.
    struct Case {
        const char* name;
        Bytes bytes;
        std::function<void(core::DataIO&)> reader;
    } readers[] = {
        {"Byte[]",
         {},
         [](core::DataIO& io) {
             unsigned n;
             core::Vector<unsigned char> v;
             M3G_deserializeByteArray(io, n, v);
         }},
        {"UInt16[]",
         {},
         [](core::DataIO& io) {
             unsigned n;
             core::Vector<unsigned short> v;
             M3G_deserializeUInt16Array(io, n, v);
         }},
        {"UInt32[]",
         {},
         [](core::DataIO& io) {
             unsigned n;
             core::Vector<unsigned int> v;
             M3G_deserializeUInt32Array(io, n, v);
         }},
        {"user parameters", M3GRecord().u32(0).u32Array({}).data,
         [](core::DataIO& io) {
             // The prefix is a user ID and an empty track list, which brings the reader to the
             // number of user parameters.
             M3G_Object3DRecord r;
             M3G_deserializeObject3D(io, r);
         }},
        {"submeshes", M3GRecord().u32(2).data,
         [](core::DataIO& io) {
             M3G_MeshRecord r;
             M3G_deserializeMesh(io, r);
         }},
        {"transform references", M3GRecord().u32(2).data,
         [](core::DataIO& io) {
             M3G_SkinnedMeshRecord r;
             M3G_deserializeSkinnedMesh(io, r);
         }},
        {"morph targets",
         {},
         [](core::DataIO& io) {
             M3G_MorphingMeshRecord r;
             M3G_deserializeMorphingMesh(io, r);
         }},
        {"texture coordinates", M3GRecord().rgba(0, 0, 0, 0).u32(0).vec3(0, 0, 0).f32(1).u32(0).u32(0).data,
         [](core::DataIO& io) {
             // Colour, positions, bias, scale and two more references take 32 bytes before the
             // number of texture coordinate entries.
             M3G_VertexBufferRecord r;
             M3G_deserializeVertexBuffer(io, r);
         }},
        {"strip indices", M3GRecord().byte(130).data,
         [](core::DataIO& io) {
             M3G_TriangleStripArrayRecord r;
             M3G_deserializeTriangleStripArray(io, r);
         }},
        {"appearance textures", M3GRecord().byte(0).u32(0).u32(0).u32(0).u32(0).data,
         [](core::DataIO& io) {
             M3G_AppearanceRecord r;
             M3G_deserializeAppearance(io, r);
         }},
    };
    // 0x7FFFFFFF is the largest count that fits a signed int, and from 0x80000000 on it would turn
    // negative. 1000 is an ordinary count that is wrong only because 8 bytes follow it.
    for (uint32_t count : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 1000u}) {
        for (const Case& c : readers) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(count));
            Bytes bytes = M3GRecord().raw(c.bytes).u32(count).u32(0).u32(0).data;
            std::string message;
            EXPECT_EQ(-1, readRecord(bytes, c.reader, &message));
            // Counts from 0x80000000 up are refused by their size alone, with a message of their
            // own. The smaller ones get as far as the comparison with the bytes left.
            EXPECT_EQ(count >= 0x80000000u ? "Too big element count" : "Small stream buffer", message);
        }
    }
    // The keyframe block as a whole: the counts alone fit, their product does not.
    for (unsigned encoding : {0u, 1u, 2u}) {
        // Three float components make a keyframe of 4 + 3 x 4 = 16 bytes, and 0x10000000 of them
        // are 2^32 bytes, which is 0 in 32-bit arithmetic. With 0x40000000 components the values
        // of one keyframe already reach 2^32. A product cut to 32 bits would let such counts
        // through.
        for (uint32_t components : {1u, 3u, 0x40000000u}) {
            SCOPED_TRACE(std::to_string(encoding) + " " + std::to_string(components));
            std::string message;
            EXPECT_EQ(-1, readRecord(
                              keyframes(encoding, components, 0x10000000u),
                              [](core::DataIO& io) {
                                  M3G_KeyframeSequenceRecord r;
                                  M3G_deserializeKeyframeSequence(io, r);
                              },
                              &message));
            EXPECT_EQ("Small stream buffer", message);
        }
    }
    // A vertex array's values: vertex count x component count.
    std::string message;
    // 65535 vertices of four 16-bit components need 524280 bytes, and 4 are left. That amount is
    // below the pool's 1 MB, so the expected message has to come from the comparison with the
    // remaining bytes.
    EXPECT_EQ(-1, readRecord(
                      M3GRecord().byte(2).byte(4).byte(0).u16(65535).u32(0).data,
                      [](core::DataIO& io) {
                          M3G_VertexArrayRecord r;
                          M3G_deserializeVertexArray(io, r);
                      },
                      &message));
    EXPECT_EQ("Small stream buffer", message);
}

} // namespace
