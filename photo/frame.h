// The photo in one canonical turn. The same pixels may lie in eight ways
// (four turns, each mirrored or not); the reader works on the one the pixels
// themselves choose, so that a photo turned or mirrored reads the same, and
// only where things lie is turned back.
#pragma once

#include <opencv2/core.hpp>

namespace ringcode::photo {

struct Frame {
    cv::Mat bgr;  // the photo as the reader sees it: landscape, its weight right and down
    bool transposed = false, flipX = false, flipY = false;  // done in this order to the photo

    // Another decoding of the same photo (finer, say) turned as `bgr` was.
    cv::Mat turnedLike(const cv::Mat& other) const;
    // A point of `bgr` in the photo's own pixels.
    cv::Point2d toPhoto(cv::Point2d p) const;
    // A direction in `bgr` (degrees, y down) in the photo's.
    double angleToPhoto(double degrees) const;
    // A box of the photo's pixels in `bgr`'s.
    cv::Rect2d boxFromPhoto(const cv::Rect2d& box) const;
};

Frame canonicalFrame(const cv::Mat& bgr);

}  // namespace ringcode::photo
