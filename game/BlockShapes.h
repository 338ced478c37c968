#pragma once

// The vertex tables of the block shapes. Three signed 16-bit values a vertex, vertex
// after vertex, 100 units to a level cell (0 to 100 on each axis); every three vertices
// are a triangle listed counter-clockwise as seen from outside. Texture tables have the
// same layout: s, t and r. Front is -z, back +z, left -x, right +x and top +y.
class BlockShapes {
public:
    enum {
        BOX_VERTICES = 36,
        QUAD_VERTICES = 6,
        EDGE_VERTICES = 18,
        CORNER_TOP_VERTICES = 39,
        INNER_CORNER_TOP_VERTICES = 12,
        INNER_CORNERS_TOP_VERTICES = 18,
        RIDGE_TOP_VERTICES = 30,
        RIDGE_END_TOP_VERTICES = 60,
        CORNER_BOTTOM_VERTICES = 39,
        INNER_CORNER_BOTTOM_VERTICES = 12,
        NOTCH_BOTTOM_VERTICES = 18,
        RIDGE_BOTTOM_VERTICES = 30,
        RIDGE_END_BOTTOM_VERTICES = 60,
        EDGE_TOP_INNER_LEFT_VERTICES = 24,
        EDGE_TOP_INNER_RIGHT_VERTICES = 24,
        WALL_INNER_CORNER_BACK_VERTICES = 12,
        WALL_INNER_CORNER_FRONT_VERTICES = 12,
        FRONT_CUT_LEFT_VERTICES = 12,
        FRONT_CUT_RIGHT_VERTICES = 12,
        SIDE_WALLS_VERTICES = 12,
        SIDE_WALLS_LOW_VERTICES = 12,
        TOP_CUT_DIAGONAL_VERTICES = 18,
        TOP_CUT_ANTI_DIAGONAL_VERTICES = 18,
    };

    // The unit cube: faces facing +z, -z, +x, -x, +y and -y, two triangles each.
    static const short BoxTable[BOX_VERTICES * 3];

    // Quads: a face of two triangles, the fourth vertex repeating the first.
    // y = 1, facing +y
    static const short QuadGround[QUAD_VERTICES * 3];
    // y = 100, facing +y, one unit wider on every side
    static const short QuadTop[QUAD_VERTICES * 3];
    // y = 0, facing -y
    static const short QuadBottom[QUAD_VERTICES * 3];
    // z = 0, facing -z
    static const short QuadFront[QUAD_VERTICES * 3];
    // z = 100, facing +z
    static const short QuadBack[QUAD_VERTICES * 3];
    // x = 0, facing -x
    static const short QuadLeft[QUAD_VERTICES * 3];
    // x = 100, facing +x
    static const short QuadRight[QUAD_VERTICES * 3];
    // z = 99, facing -z
    static const short QuadBackInset[QUAD_VERTICES * 3];
    // z = 99, facing -z, two cells high
    static const short QuadBackInsetTall[QUAD_VERTICES * 3];
    // x = 99, facing -x
    static const short QuadRightInset[QUAD_VERTICES * 3];
    // x = 99, facing -x, two cells high
    static const short QuadRightInsetTall[QUAD_VERTICES * 3];
    // x = 1, facing +x
    static const short QuadLeftInset[QUAD_VERTICES * 3];
    // x = 1, facing +x, two cells high
    static const short QuadLeftInsetTall[QUAD_VERTICES * 3];

    // Texture tables of the quads, one for each block type that uses one. The back
    // face of type 6 is textured with QuadBack itself.
    // Type 1, on QuadTop
    static const short QuadTopUV[QUAD_VERTICES * 3];
    // Type 2, on QuadFront
    static const short QuadFrontUV[QUAD_VERTICES * 3];
    // Type 3, on QuadLeft
    static const short QuadLeftUV[QUAD_VERTICES * 3];
    // Type 4, on QuadRight
    static const short QuadRightUV[QUAD_VERTICES * 3];
    // Type 5, on QuadBottom
    static const short QuadBottomUV[QUAD_VERTICES * 3];
    // Type 0x43, on QuadGround
    static const short QuadGroundUV[QUAD_VERTICES * 3];
    // Type 0x44, on QuadGround
    static const short GroundDecal0UV[QUAD_VERTICES * 3];
    // Type 0x45, on QuadGround
    static const short GroundDecal1UV[QUAD_VERTICES * 3];
    // Type 0x46, on QuadGround
    static const short GroundDecal2UV[QUAD_VERTICES * 3];
    // Type 0x47, on QuadGround
    static const short GroundDecal3UV[QUAD_VERTICES * 3];
    // Type 0x69, on QuadBackInset
    static const short BackInsetUV[QUAD_VERTICES * 3];
    // Type 0x6a, on QuadBackInset
    static const short BackInsetLowerUV[QUAD_VERTICES * 3];
    // Type 0x6b, on QuadBackInsetTall
    static const short BackInsetTallUV[QUAD_VERTICES * 3];
    // Type 0x6c, on QuadRightInset
    static const short RightInsetUV[QUAD_VERTICES * 3];
    // Type 0x6d, on QuadRightInset
    static const short RightInsetLowerUV[QUAD_VERTICES * 3];
    // Type 0x6e, on QuadRightInsetTall
    static const short RightInsetTallUV[QUAD_VERTICES * 3];
    // Type 0x6f, on QuadLeftInset
    static const short LeftInsetUV[QUAD_VERTICES * 3];
    // Type 0x70, on QuadLeftInset
    static const short LeftInsetLowerUV[QUAD_VERTICES * 3];
    // Type 0x71, on QuadLeftInsetTall
    static const short LeftInsetTallUV[QUAD_VERTICES * 3];

    // Edges of 18 vertices: a face, a 20-unit chamfer and the adjoining face.
    // The top front edge of a block; its -z face starts one unit below the cell.
    static const short EdgeTop[EDGE_VERTICES * 3];
    static const short EdgeTopUV[EDGE_VERTICES * 3];
    // The bottom front edge of a block.
    static const short EdgeBottom[EDGE_VERTICES * 3];
    static const short EdgeBottomUV[EDGE_VERTICES * 3];
    // The vertical front-right edge of a block.
    static const short EdgeVertical[EDGE_VERTICES * 3];
    static const short EdgeVerticalUV[EDGE_VERTICES * 3];

    // Bevelled one-cell pieces made of the cell's faces, 20-unit chamfers and corner
    // triangles that close three chamfers. Each has its texture table.
    // Types 7-10: the outer top corner at the front left.
    static const short CornerTop[CORNER_TOP_VERTICES * 3];
    static const short CornerTopUV[CORNER_TOP_VERTICES * 3];
    // Types 0x0b-0x0e: the top of an inner corner at the front left.
    static const short InnerCornerTop[INNER_CORNER_TOP_VERTICES * 3];
    static const short InnerCornerTopUV[INNER_CORNER_TOP_VERTICES * 3];
    // Types 0x0f-0x12: the top of inner corners at the front left and front right.
    static const short InnerCornersTop[INNER_CORNERS_TOP_VERTICES * 3];
    static const short InnerCornersTopUV[INNER_CORNERS_TOP_VERTICES * 3];
    // Types 0x17-0x1a: a ridge along x, edged at the front and at the back.
    static const short RidgeTop[RIDGE_TOP_VERTICES * 3];
    static const short RidgeTopUV[RIDGE_TOP_VERTICES * 3];
    // Types 0x1b-0x1e: the left end of a ridge, edged at the front, the left and the back.
    static const short RidgeEndTop[RIDGE_END_TOP_VERTICES * 3];
    static const short RidgeEndTopUV[RIDGE_END_TOP_VERTICES * 3];
    // Types 0x1f-0x22: the outer bottom corner at the front left.
    static const short CornerBottom[CORNER_BOTTOM_VERTICES * 3];
    static const short CornerBottomUV[CORNER_BOTTOM_VERTICES * 3];
    // Types 0x23-0x26: the bottom of an inner corner at the front left.
    static const short InnerCornerBottom[INNER_CORNER_BOTTOM_VERTICES * 3];
    static const short InnerCornerBottomUV[INNER_CORNER_BOTTOM_VERTICES * 3];
    // Types 0x27-0x2a: the bottom with its front-left corner notched and closed.
    static const short NotchBottom[NOTCH_BOTTOM_VERTICES * 3];
    static const short NotchBottomUV[NOTCH_BOTTOM_VERTICES * 3];
    // Types 0x2f-0x32: a ridge along x, edged below at the front and at the back.
    static const short RidgeBottom[RIDGE_BOTTOM_VERTICES * 3];
    static const short RidgeBottomUV[RIDGE_BOTTOM_VERTICES * 3];
    // Types 0x33-0x36: the left end of a ridge, edged below at the front, the left and the back.
    static const short RidgeEndBottom[RIDGE_END_BOTTOM_VERTICES * 3];
    static const short RidgeEndBottomUV[RIDGE_END_BOTTOM_VERTICES * 3];
    // Types 0x4a-0x4d: the front edge of a top with an inner corner at the back left.
    static const short EdgeTopInnerLeft[EDGE_TOP_INNER_LEFT_VERTICES * 3];
    static const short EdgeTopInnerLeftUV[EDGE_TOP_INNER_LEFT_VERTICES * 3];
    // Types 0x4e-0x51: the front edge of a top with an inner corner at the back right.
    static const short EdgeTopInnerRight[EDGE_TOP_INNER_RIGHT_VERTICES * 3];
    static const short EdgeTopInnerRightUV[EDGE_TOP_INNER_RIGHT_VERTICES * 3];
    // Types 0x56-0x59: a -x wall below an inner top corner at the back.
    static const short WallInnerCornerBack[WALL_INNER_CORNER_BACK_VERTICES * 3];
    static const short WallInnerCornerBackUV[WALL_INNER_CORNER_BACK_VERTICES * 3];
    // Types 0x5a-0x5d: a -x wall below an inner top corner at the front.
    static const short WallInnerCornerFront[WALL_INNER_CORNER_FRONT_VERTICES * 3];
    static const short WallInnerCornerFrontUV[WALL_INNER_CORNER_FRONT_VERTICES * 3];
    // Type 0x48: a -z face with its bottom-left corner cut.
    static const short FrontCutLeft[FRONT_CUT_LEFT_VERTICES * 3];
    static const short FrontCutLeftUV[FRONT_CUT_LEFT_VERTICES * 3];
    // Type 0x49: a -z face with its bottom-right corner cut.
    static const short FrontCutRight[FRONT_CUT_RIGHT_VERTICES * 3];
    static const short FrontCutRightUV[FRONT_CUT_RIGHT_VERTICES * 3];
    // Type 0x52: the faces x = 0 and x = 100, full height.
    static const short SideWalls[SIDE_WALLS_VERTICES * 3];
    static const short SideWallsUV[SIDE_WALLS_VERTICES * 3];
    // Type 0x53: the faces x = 0 and x = 100, 80 high.
    static const short SideWallsLow[SIDE_WALLS_LOW_VERTICES * 3];
    static const short SideWallsLowUV[SIDE_WALLS_LOW_VERTICES * 3];
    // Type 0x54: a top with inner corners at the front left and the back right.
    static const short TopCutDiagonal[TOP_CUT_DIAGONAL_VERTICES * 3];
    static const short TopCutDiagonalUV[TOP_CUT_DIAGONAL_VERTICES * 3];
    // Type 0x55: a top with inner corners at the front right and the back left.
    static const short TopCutAntiDiagonal[TOP_CUT_ANTI_DIAGONAL_VERTICES * 3];
    static const short TopCutAntiDiagonalUV[TOP_CUT_ANTI_DIAGONAL_VERTICES * 3];
};
