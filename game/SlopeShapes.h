#pragma once

// The vertex tables of the ramps, in the layout of BlockShapes: a ramp between two
// bevels, with a vertical triangle closing each side. The rising ramps go from y 0 at
// z 0 to y 100 at the far end, the falling ones the other way.
class SlopeShapes {
public:
    enum { SLOPE_VERTICES = 24 };

    static const short SlopeTable[SLOPE_VERTICES * 3];
    static const short GSlopeTable[SLOPE_VERTICES * 3];
    static const short BSlopeTable[SLOPE_VERTICES * 3];
    static const short GBSlopeTable[SLOPE_VERTICES * 3];
    static const short SlopeUV[SLOPE_VERTICES * 3];
    static const short BSlopeUV[SLOPE_VERTICES * 3];
    static const short GBSlopeUV[SLOPE_VERTICES * 3];
};
