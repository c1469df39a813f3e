// Draws a picture turned and mirrored as a slide's 2 x 2 orientation matrix says, fitted and centred.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/Geometry.h"
#include "kelvo/gfx/CImage.h"

#include <cstdint>

// The eight turns and mirrorings a rounded matrix can name, and the rest, which draw nothing.
enum class EOrientation {
    kUnturned,        // (1, 0, 0, 1) or (0, 0, 0, 0)
    kTurn90,          // (0, 1, -1, 0): quarter turn clockwise
    kTurn180,         // (-1, 0, 0, -1)
    kTurn270,         // (0, -1, 1, 0): quarter turn counter-clockwise
    kMirror,          // (-1, 0, 0, 1): left to right
    kTurn90Mirror,    // (0, 1, 1, 0)
    kTurn180Mirror,   // (1, 0, 0, -1): top to bottom
    kTurn270Mirror,   // (0, -1, -1, 0)
    kNone,            // any other matrix
};

// Each entry rounded half away from zero, then matched against the eight cases.
EOrientation ClassifyOrientation(const C22Matrix &matrix);
// Width and height trade places: a matrix whose rounded m00 is 0, except the all-zero one, which draws
// unturned and so keeps the picture's size.
bool IsQuarterTurned(const C22Matrix &matrix);

// The rectangle a picture of the given size takes when fitted, aspect kept, into the container and
// centred, with the size of the unturned picture that fits once turned. 2 for a picture with a zero side.
long OrientedRect(CiRect *rect, const CiRect &container, const CiRect &picture, const C22Matrix &matrix);
// The same fit with the size as it shows on screen, turned (what an overlay over the drawing covers).
long TurnedOrientedRect(CiRect *rect, const CiRect &container, const CiRect &picture, const C22Matrix &matrix);

class CImFlip : public CBaseObject {
public:
    CImFlip();
    ~CImFlip() override;
    CImFlip(const CImFlip &) = delete;
    CImFlip &operator=(const CImFlip &) = delete;

    // Draws the source's active area into the destination's active area through the matrix, fitted and
    // centred, the rest filled with the frame tiled or, without one, the colour. A destination that is the
    // source is turned in place and takes the turned size. 0; 2 for a source with a zero side; 9 when a
    // picture cannot be made or resampled. A matrix of no known case draws nothing and gives 0.
    long Render(CImage *destination, CImage *source, const CImVector &colour, const C22Matrix &matrix,
                CImage *frame = nullptr);

    // A new picture of the turned size holding the turned source, which the caller owns. 0, or 9 (the
    // pointer is then cleared).
    long MakeOrientedImage(CImage **picture, const CImage *source, const C22Matrix &matrix);

    // Steps of the two above.
    // The scratch picture of that size, or without exact a square of the larger side. 0 or 9.
    long MakeWorkImage(int32_t width, int32_t height, bool exact);
    // Copies the source's active area turned clockwise by 0, 90, 180 or 270 into the destination's active
    // area; when the sizes differ, the destination-sized middle of the turned source.
    static void Rotate(CImage *destination, const CImage &source, int angle);
    // Reverses each row of the picture's active area.
    static void Flip(CImage *picture);
    // Resamples the source into the work picture, unturned and centred, so that turning it fits the
    // destination's active area.
    long ResampleOriented(const CImage &destination, const CImage &source, const C22Matrix &matrix,
                          const CImVector &colour, const CImage *frame);
    // The unturned fit straight into the destination.
    static long ResampleCentred(CImage *destination, const CImage &source, const CImVector &colour,
                                const CImage *frame);

private:
    CImage *work_ = nullptr;
};
